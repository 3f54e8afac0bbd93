// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of sticker images and drawing: draw size, placement, high-resolution images, the user
// sticker folder, caching and removal.
#include "render/layers/decorations.h"
#include "render/composition/image_composer.h"
#include "support/test_support.h"
#include "test_sticker_fixtures.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QtMath>
#include <gtest/gtest.h>

using namespace tessivo;

namespace {

// Every test draws onto white, so inkBounds against qRgb(255, 255, 255) finds only the pixels the
// sticker changed.
QImage whiteCanvas(int w, int h) {
    QImage canvas(w, h, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    return canvas;
}

// Each call gets a new random id, and a user sticker's cache key is built from that id, so two
// assets with the same file names never share a cache entry.
UserStickerAsset userAsset(const QString& image, const QString& thumbnail) {
    UserStickerAsset asset;
    asset.id = QUuid::createUuid();
    asset.imageFileName = image;
    asset.thumbnailFileName = thumbnail;
    asset.createdAt = QDateTime::currentDateTimeUtc();
    return asset;
}

// A fresh, empty sticker directory inside the test-mode data folder.
QDir freshStickerDirectory() {
    // Clearing the folder first stops files left by an earlier test from being found. EXPECT is
    // used instead of ASSERT because gtest's ASSERT macros only compile in functions returning
    // void.
    QDir dir(userStickerDirectory());
    dir.removeRecursively();
    EXPECT_TRUE(QDir().mkpath(dir.path()));
    return dir;
}

}  // namespace

// The longer side of the drawn sticker is scale × canvas width, and the other side follows the
// image's aspect. For 200 × 100 at 0.25 on 1000, the width is 250 and the height is 250 × 100 /
// 200 = 125. For 50 × 0, the width is 100 and the height is 100 / 50 = 2.
TEST(StickerDrawing, LongerSideTakesTheScaledCanvasWidth) {
    struct Case {
        QSizeF image;
        double scale, canvasWidth;
        QSizeF expected;
    };
    const Case cases[] = {
        {{200, 100}, 0.25, 1000, {250, 125}},
        {{100, 200}, 0.25, 1000, {125, 250}},
        {{300, 300}, 0.5, 400, {200, 200}},
        {{50, 0}, 0.1, 1000, {100, 2}},  // no height: the aspect divides by 1
    };
    for (const auto& c : cases) {
        const QSizeF size = stickerDrawSize(c.image, c.canvasWidth, c.scale);
        EXPECT_NEAR(size.width(), c.expected.width(), 1e-9) << c.image.width() << "x" << c.image.height();
        EXPECT_NEAR(size.height(), c.expected.height(), 1e-9) << c.image.width() << "x" << c.image.height();
    }
}

// The sticker is centred at center × canvas size. For (0.5, 0.5) on 1000 × 800, a 250 × 125 box
// sits around (500, 400), giving left 375 and top 337.5. The quarter-turn case swaps the sides to
// 125 × 250, giving left 437.5 and top 275.
TEST(StickerDrawing, DrawsCentredRotatedAndScaledInTheCanvas) {
    struct Case {
        QSize image;
        double rotation;
        QPointF center;
        QRect expected;  // ink bounds, ±2 pixels
    };
    const Case cases[] = {
        {{200, 100}, 0, {0.5, 0.5}, QRect(375, 337, 250, 125)},
        {{100, 200}, 0, {0.25, 0.5}, QRect(188, 275, 125, 250)},
        {{200, 100}, M_PI / 2, {0.5, 0.5}, QRect(437, 275, 125, 250)},
    };
    for (const auto& c : cases) {
        QImage canvas = whiteCanvas(1000, 800);
        PhotoSticker sticker;
        sticker.imageOverride = test::solidImage(c.image.width(), c.image.height(), Qt::red);
        sticker.scale = 0.25;
        sticker.rotation = c.rotation;
        sticker.center = c.center;
        QPainter painter(&canvas);
        drawSticker(painter, sticker, QSizeF(1000, 800));
        painter.end();
        // A tolerance of 100 leaves faint anti-aliased edge pixels out of the bounds, so the ±2
        // margin holds.
        const QRect ink = test::inkBounds(canvas, qRgb(255, 255, 255), 100);
        EXPECT_NEAR(ink.left(), c.expected.left(), 2) << c.rotation;
        EXPECT_NEAR(ink.top(), c.expected.top(), 2) << c.rotation;
        EXPECT_NEAR(ink.width(), c.expected.width(), 2) << c.rotation;
        EXPECT_NEAR(ink.height(), c.expected.height(), 2) << c.rotation;
    }
}

TEST(StickerDrawing, UsesPointSizeOfHighResolutionImages) {
    // A 400 × 200 pixel image at scale 2 is 200 × 100 points: same drawn size as the 1x image.
    QImage canvas = whiteCanvas(1000, 800);
    PhotoSticker sticker;
    QImage image = test::solidImage(400, 200, Qt::blue);
    image.setDevicePixelRatio(2);
    sticker.imageOverride = image;
    sticker.scale = 0.25;
    QPainter painter(&canvas);
    drawSticker(painter, sticker, QSizeF(1000, 800));
    painter.end();
    const QRect ink = test::inkBounds(canvas, qRgb(255, 255, 255), 100);
    EXPECT_NEAR(ink.width(), 250, 2);
    EXPECT_NEAR(ink.height(), 125, 2);
}

// With a tolerance of 0, a single changed pixel would make the bounds non-empty, so this checks
// that nothing at all was drawn.
TEST(StickerDrawing, StickerWithoutImageIsSkipped) {
    QImage canvas = whiteCanvas(200, 200);
    PhotoSticker sticker;
    sticker.kind = StickerKind::builtIn(QStringLiteral("no_such_sticker_resource"));
    QPainter painter(&canvas);
    drawSticker(painter, sticker, QSizeF(200, 200));
    painter.end();
    EXPECT_TRUE(test::inkBounds(canvas, qRgb(255, 255, 255), 0).isEmpty());
}

// The thumbnail key is the image key with "-thumbnail" added, so a sticker's full image and
// thumbnail are cached under different keys. The default kind gets a fixed "missing" key.
TEST(StickerImages, KeysNameTheKindAndTheThumbnail) {
    UserStickerAsset asset = userAsset("a.png", "a_thumb.png");
    asset.id = QUuid("{0f8fad5b-d9cb-469f-a165-70867728950e}");
    EXPECT_EQ(stickerImageKey(StickerKind::builtIn("sticker_3")), "built-in-sticker_3");
    EXPECT_EQ(stickerImageKey(StickerKind{}), "built-in-missing");
    EXPECT_EQ(stickerImageKey(StickerKind::user(asset)), "user-0F8FAD5B-D9CB-469F-A165-70867728950E");
    EXPECT_EQ(stickerThumbnailKey(StickerKind::user(asset)), "user-0F8FAD5B-D9CB-469F-A165-70867728950E-thumbnail");
}

// Releasing the caches first means the files, not entries left by earlier tests, must supply the
// images.
TEST(StickerImages, UserStickerReadsItsFilesFromTheStickerDirectory) {
    ImageComposer::releaseCaches();
    QDir dir = freshStickerDirectory();
    ASSERT_TRUE(test::solidImage(120, 60, Qt::green).save(dir.filePath("subject_A.png")));
    ASSERT_TRUE(test::solidImage(40, 20, Qt::green).save(dir.filePath("subject_A_thumb.png")));
    const StickerKind kind = StickerKind::user(userAsset("subject_A.png", "subject_A_thumb.png"));

    EXPECT_EQ(stickerImage(kind).size(), QSize(120, 60));
    EXPECT_EQ(stickerThumbnail(kind).size(), QSize(40, 20));

    // Cached: the files are no longer read, until the sticker's entries are dropped.
    ASSERT_TRUE(QFile::remove(dir.filePath("subject_A.png")));
    // This read succeeds only because the image is cached, since its file has just been deleted.
    EXPECT_EQ(stickerImage(kind).size(), QSize(120, 60));
    // After this sticker's entries are dropped, the next read goes to disk, finds no file and
    // gives a null image.
    removeCachedStickerImages(kind);
    EXPECT_TRUE(stickerImage(kind).isNull());
}

// A failed read leaves no entry behind, so the same kind loads the file once it exists.
TEST(StickerImages, MissingFileIsNotCached) {
    ImageComposer::releaseCaches();
    QDir dir = freshStickerDirectory();
    const StickerKind kind = StickerKind::user(userAsset("late.png", "late_thumb.png"));
    EXPECT_TRUE(stickerImage(kind).isNull());
    ASSERT_TRUE(test::solidImage(30, 30, Qt::green).save(dir.filePath("late.png")));
    EXPECT_EQ(stickerImage(kind).size(), QSize(30, 30));
}

// The names cover an empty name, parent escapes with either separator, an absolute path, a non-PNG
// extension, an upper-case extension and an embedded NUL. Each name must be refused by the name
// check, the URL builder and the image loader alike.
TEST(StickerImages, StoredNamesNeverLeaveTheStickerDirectory) {
    ImageComposer::releaseCaches();
    QDir dir = freshStickerDirectory();
    // A readable image right outside the directory, and a non-PNG name inside it.
    ASSERT_TRUE(test::solidImage(10, 10, Qt::green).save(dir.filePath("../outside.png")));
    // The file holds real PNG data under a .jpg name, so refusing it depends on the name alone and
    // not on the content.
    ASSERT_TRUE(test::solidImage(10, 10, Qt::green).save(dir.filePath("inside.jpg"), "PNG"));
    const QString names[] = {"", "../outside.png", "..\\outside.png", "/etc/passwd.png", "inside.jpg", "inside.PNG",
                             QString("in") + QChar(0) + "side.png"};
    for (const QString& name : names) {
        EXPECT_FALSE(isValidUserStickerFileName(name)) << name.toStdString();
        EXPECT_FALSE(userStickerFileURL(name).has_value()) << name.toStdString();
        EXPECT_TRUE(stickerImage(StickerKind::user(userAsset(name, name))).isNull()) << name.toStdString();
    }
    // An acceptable name maps to a file directly inside the sticker folder.
    EXPECT_EQ(userStickerFileURL("subject_B.png"), dir.filePath("subject_B.png"));
    // This file lies outside the folder, which freshStickerDirectory does not clear, so the test
    // removes it itself.
    QFile::remove(dir.filePath("../outside.png"));
}

// Sticker files are read only as regular files of the sticker folder, within the limits of stickers
// the app writes (cut-outs of at most 1024 pixels): a link, even to a good image, and a huge image
// give no image.
TEST(StickerImages, LinkedAndHugeFilesGiveNoImage) {
    ImageComposer::releaseCaches();
    QDir dir = freshStickerDirectory();
    const QString outside = dir.filePath("../linked-target.png");
    ASSERT_TRUE(test::solidImage(30, 30, Qt::green).save(outside));
    ASSERT_TRUE(QFile::link(outside, dir.filePath("linked.png")));
    // This image is far wider than any cut-out the app writes, so size alone must reject it.
    ASSERT_TRUE(test::solidImage(4100, 8, Qt::green).save(dir.filePath("wide.png")));
    // A plain image that loads shows the refusals above are due to the link and the size, not to
    // the folder being unreadable.
    ASSERT_TRUE(test::solidImage(120, 60, Qt::green).save(dir.filePath("good.png")));
    for (const char* name : {"linked.png", "wide.png"}) {
        const StickerKind kind = StickerKind::user(userAsset(name, name));
        EXPECT_TRUE(stickerImage(kind).isNull()) << name;
        EXPECT_TRUE(stickerThumbnail(kind).isNull()) << name;
    }
    EXPECT_EQ(stickerImage(StickerKind::user(userAsset("good.png", "good.png"))).size(), QSize(120, 60));
    QFile::remove(outside);
}

// A link in the sticker folder's place (to a folder of the user's) is not followed: its images give
// none, even under names the app would write.
TEST(StickerImages, ALinkedStickerFolderGivesNoImage) {
    // The real sticker folder is deleted and a link to another folder is put in its place. The
    // target folder holds a valid image under an ordinary name.
    ImageComposer::releaseCaches();
    QDir dir = freshStickerDirectory();
    const QString elsewhere = QDir::cleanPath(dir.filePath("../elsewhere"));
    QDir(elsewhere).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(test::solidImage(30, 30, Qt::green).save(QDir(elsewhere).filePath("subject_C.png")));
    ASSERT_TRUE(dir.removeRecursively());
    ASSERT_TRUE(QFile::link(elsewhere, userStickerDirectory()));
    EXPECT_TRUE(stickerImage(StickerKind::user(userAsset("subject_C.png", "subject_C.png"))).isNull());
    // Removing the link lets the next test's freshStickerDirectory create a real folder again.
    ASSERT_TRUE(QFile::remove(userStickerDirectory()));
    QDir(elsewhere).removeRecursively();
}

// The file begins like a PNG but cannot be decoded, so loading must give a null image and not
// throw or crash.
TEST(StickerImages, CorruptFileGivesNoImage) {
    ImageComposer::releaseCaches();
    QDir dir = freshStickerDirectory();
    QFile file(dir.filePath("broken.png"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\x89PNG\r\n\x1a\nnot really a png");
    file.close();
    EXPECT_TRUE(stickerImage(StickerKind::user(userAsset("broken.png", "broken.png"))).isNull());
}

// The test is skipped when the built-in artwork is absent, since there is then nothing to
// re-render.
TEST(StickerImages, LargeBuiltInStickersGetASharperRendition) {
    const StickerKind kind = StickerKind::builtIn("sticker_1");
    const QImage image = stickerImage(kind);
    if (image.isNull()) GTEST_SKIP() << "sticker artwork not built";
    const int longest = std::max(image.width(), image.height());
    // A request for three times the image's longest side gets exactly that size. A huge request is
    // capped at 2048, and a request for only 1.2 times returns the stored image itself, so the
    // cacheKey matches.
    EXPECT_EQ(std::max(stickerRenditionFor(kind, image, longest * 3).width(), stickerRenditionFor(kind, image, longest * 3).height()),
              longest * 3);
    EXPECT_EQ(std::max(stickerRenditionFor(kind, image, 1e6).width(), stickerRenditionFor(kind, image, 1e6).height()), 2048);
    EXPECT_EQ(stickerRenditionFor(kind, image, longest * 1.2).cacheKey(), image.cacheKey());
    // A user's cut-out is a raster: nothing sharper exists.
    const StickerKind user = StickerKind::user(userAsset("a.png", "a_thumb.png"));
    // A user kind always returns the given image unchanged, even when a much larger size is
    // requested.
    EXPECT_EQ(stickerRenditionFor(user, image, longest * 3).cacheKey(), image.cacheKey());
}
