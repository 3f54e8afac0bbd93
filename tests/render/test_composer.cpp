// SPDX-License-Identifier: GPL-3.0-or-later
// The composition pipeline: colour keep, layer order, previews, masks and the composer's operations.
#include "render/composition/image_composer.h"
#include "render/outlines/outlines.h"
#include "render/io/photo_decoding.h"
#include "render/layers/regions.h"
#include "test_support.h"

#include <QPainter>
#include <atomic>
#include <memory>
#include <gtest/gtest.h>

using namespace tessivo;

namespace {

const QColor kRed(210, 50, 40);

bool isGrey(QRgb p) { return std::abs(qRed(p) - qGreen(p)) <= 2 && std::abs(qGreen(p) - qBlue(p)) <= 2; }
bool isRed(QRgb p) { return qRed(p) > qGreen(p) + 100; }

EditorCompositionInput redPhoto(int w = 200, int h = 100) {
    EditorCompositionInput input;
    input.source = test::solidImage(w, h, kRed);
    return input;
}

DetectedSubject subjectWith(const QImage& mask) {
    DetectedSubject s;
    s.mask = mask;
    return s;
}

// A mask whose left half is white, at its own size.
QImage leftHalfMask(int w, int h) {
    QImage m(w, h, QImage::Format_Grayscale8);
    m.fill(0);
    for (int y = 0; y < h; ++y) std::memset(m.scanLine(y), 255, size_t(w / 2));
    return m;
}

}  // namespace

TEST(ComposerColourKeep, subjectStaysInColourOverMono) {
    EditorCompositionInput input = redPhoto();
    input.subjectMask = leftHalfMask(200, 100);
    const QImage out = ImageComposer::composeEditedImage(input);
    ASSERT_EQ(out.size(), QSize(200, 100));
    EXPECT_TRUE(isRed(out.pixel(20, 50)));
    EXPECT_TRUE(isGrey(out.pixel(180, 50)));
}

// A mask of another size is stretched over the whole canvas.
TEST(ComposerColourKeep, smallerMaskIsStretchedOverTheCanvas) {
    EditorCompositionInput input = redPhoto(400, 200);
    input.subjectMask = leftHalfMask(10, 10);
    const QImage out = ImageComposer::composeEditedImage(input);
    EXPECT_TRUE(isRed(out.pixel(150, 100)));
    EXPECT_TRUE(isGrey(out.pixel(250, 100)));
    EXPECT_TRUE(isRed(out.pixel(5, 195)));
}

// The selected subjects' masks form the subject mask; a mask of another size than the others (a
// brushed subject beside a recognised one) is scaled to theirs and counts where it lies.
TEST(ComposerColourKeep, selectedSubjectsFormTheMask) {
    EditorCompositionInput input = redPhoto();
    const DetectedSubject left = subjectWith(leftHalfMask(200, 100));
    QImage rightMask(200, 100, QImage::Format_Grayscale8);
    rightMask.fill(0);
    for (int y = 0; y < 100; ++y) std::memset(rightMask.scanLine(y) + 150, 255, 50);
    const DetectedSubject right = subjectWith(rightMask);
    // A small disc a quarter of the way in from the right, at a quarter of the photo's width.
    const DetectedSubject otherSize = subjectWith(test::discMask(50, 50, 37, 25, 6));
    input.detectedSubjects = {left, right, otherSize};
    input.selectedSubjectIDs = {left.id, otherSize.id};
    QImage out = ImageComposer::composeEditedImage(input);
    EXPECT_TRUE(isRed(out.pixel(20, 50)));
    EXPECT_TRUE(isRed(out.pixel(148, 50)));   // the odd-sized disc, scaled over the photo
    EXPECT_TRUE(isGrey(out.pixel(180, 50)));  // right not selected
    EXPECT_TRUE(isGrey(out.pixel(115, 50)));  // beside the disc
    input.selectedSubjectIDs = {left.id, right.id};
    out = ImageComposer::composeEditedImage(input);
    EXPECT_TRUE(isRed(out.pixel(180, 50)));
    // Nothing selected and no explicit mask: no colour keep at all.
    input.selectedSubjectIDs.clear();
    out = ImageComposer::composeEditedImage(input);
    EXPECT_TRUE(isRed(out.pixel(180, 50)));
    EXPECT_EQ(out.pixel(120, 50), input.source.pixel(120, 50));
}

// Under a look without colours (Mono, Tonal, Newspaper) the kept subject and the regions take the
// photo's own colours, and the preview shows what the save does.
TEST(ComposerColourKeep, colourlessLooksKeepThePhotosColours) {
    for (const PhotoFilter look : {PhotoFilter::mono, PhotoFilter::tonal, PhotoFilter::newspaper}) {
        SCOPED_TRACE(int(look));
        EditorCompositionInput input = redPhoto();
        input.filter = look;
        input.subjectMask = leftHalfMask(200, 100);
        const QImage saved = ImageComposer::composeEditedImage(input);
        EXPECT_TRUE(isRed(saved.pixel(20, 50)));
        EXPECT_FALSE(isRed(saved.pixel(180, 50)));
        const QImage preview = ImageComposer::renderEditorPreview(input).preview;
        EXPECT_TRUE(isRed(preview.pixel(20, 50)));
        input.subjectMask = QImage();
        ColorRegion region;
        region.center = {0.5, 0.5};
        region.size = {0.4, 0.4};
        region.showStroke = false;
        input.regions = {region};
        EXPECT_TRUE(isRed(ImageComposer::composeEditedImage(input).pixel(100, 50)));
        EXPECT_FALSE(isRed(ImageComposer::composeEditedImage(input).pixel(5, 5)));
    }
}

TEST(ComposerColourKeep, regionsWithoutSubjectColourOnlyInsideTheRegion) {
    EditorCompositionInput input = redPhoto(300, 300);
    ColorRegion region;
    region.center = {0.5, 0.5};
    region.size = {0.4, 0.4};
    region.showStroke = false;
    input.regions = {region};
    const QImage out = ImageComposer::composeEditedImage(input);
    const QPainterPath path = regionPath(QRectF(0, 0, 300, 300), region);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(isGrey(out.pixel(10, 10)));
    EXPECT_TRUE(isGrey(out.pixel(290, 290)));
    // Some point well inside the shape is in colour.
    bool found = false;
    for (int y = 100; y < 200 && !found; y += 5)
        for (int x = 100; x < 200 && !found; x += 5)
            if (path.contains(QRectF(x - 3, y - 3, 6, 6))) {
                EXPECT_TRUE(isRed(out.pixel(x, y))) << x << "," << y;
                found = true;
            }
    EXPECT_TRUE(found);
}

TEST(ComposerModes, showOriginalImageDrawsTheFilteredPhotoWithOutlinesOnly) {
    EditorCompositionInput input = redPhoto();
    input.subjectMask = leftHalfMask(200, 100);
    input.showOriginalImage = true;
    input.nubraStyle = NubraStyle::style1;
    QImage outline(200, 100, QImage::Format_ARGB32_Premultiplied);
    outline.fill(Qt::transparent);
    QPainter(&outline).fillRect(QRect(90, 40, 20, 20), Qt::blue);
    input.subjectStrokeOverlay = outline;
    input.showStroke = true;
    const QImage out = ImageComposer::composeEditedImage(input);
    EXPECT_TRUE(isRed(out.pixel(180, 50)));  // no colour keep
    EXPECT_EQ(out.pixel(100, 50), qRgb(0, 0, 255));  // the outline is drawn
    input.showStroke = false;
    EXPECT_TRUE(isRed(ImageComposer::composeEditedImage(input).pixel(100, 50)));
}

TEST(ComposerModes, nubraStyleLeavesNoMonoBackground) {
    EditorCompositionInput input = redPhoto();
    input.subjectMask = leftHalfMask(200, 100);
    input.nubraStyle = NubraStyle::style2;
    ColorRegion region;
    input.regions = {region};
    const QImage out = ImageComposer::composeEditedImage(input);
    EXPECT_FALSE(isGrey(out.pixel(190, 5)));
    EXPECT_FALSE(isGrey(out.pixel(5, 95)));
}

TEST(ComposerPreview, interactiveRenderIsDownscaledAndReusesTheFilteredImage) {
    EditorCompositionInput input;
    input.source = test::gradientPhoto(2000, 1000);
    input.filter = PhotoFilter::fade;
    input.subjectMask = test::discMask(100, 50, 50, 25, 20);
    const auto first = ImageComposer::renderEditorPreview(input, 840);
    ASSERT_FALSE(first.preview.isNull());
    EXPECT_EQ(first.preview.size(), QSize(840, 420));
    EXPECT_EQ(first.filtered.size(), QSize(840, 420));
    const auto second = ImageComposer::renderEditorPreview(input, 840, first.filtered);
    EXPECT_EQ(second.filtered.cacheKey(), first.filtered.cacheKey());
    EXPECT_EQ(second.preview.pixel(420, 210), first.preview.pixel(420, 210));
    // Full preview at the source's size.
    EXPECT_EQ(ImageComposer::renderEditorPreview(input).preview.size(), QSize(2000, 1000));
}

TEST(ComposerPreview, cancelledRenderGivesNoImage) {
    EditorCompositionInput input = redPhoto();
    input.subjectMask = leftHalfMask(200, 100);
    CancellationToken cancel;
    cancel.cancel();
    EXPECT_TRUE(ImageComposer::renderEditorPreview(input, std::nullopt, QImage(), cancel).preview.isNull());
    EXPECT_TRUE(ImageComposer::renderSubjectStrokePreviewBase(input, QImage(), cancel).isNull());
}

TEST(ComposerPreview, strokePreviewBaseLeavesOutRegionsOutlineAndStickers) {
    EditorCompositionInput input = redPhoto();
    QImage outline(200, 100, QImage::Format_ARGB32_Premultiplied);
    outline.fill(Qt::blue);
    input.subjectStrokeOverlay = outline;
    input.showStroke = true;
    const QImage base = ImageComposer::renderSubjectStrokePreviewBase(input);
    EXPECT_TRUE(isRed(base.pixel(100, 50)));
    EXPECT_EQ(ImageComposer::renderEditorPreview(input).preview.pixel(100, 50), qRgb(0, 0, 255));
}

TEST(ComposerOperations, unionMaskTakesTheMaximumOfSameSizedMasks) {
    EXPECT_TRUE(ImageComposer::unionMask({}).isNull());
    QImage a(4, 2, QImage::Format_Grayscale8), b(4, 2, QImage::Format_Grayscale8);
    a.fill(0), b.fill(0);
    a.scanLine(0)[0] = 200, b.scanLine(0)[0] = 100, b.scanLine(1)[3] = 255;
    a.setDevicePixelRatio(2);
    const QImage u = ImageComposer::unionMask({a, b});
    ASSERT_EQ(u.size(), QSize(4, 2));
    EXPECT_EQ(u.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(u.devicePixelRatio(), 2);
    EXPECT_EQ(u.constScanLine(0)[0], 200);
    EXPECT_EQ(u.constScanLine(1)[3], 255);
    EXPECT_EQ(u.constScanLine(1)[0], 0);
}

// Masks of different sizes meet at the largest one's size, whichever of them comes first.
TEST(ComposerOperations, unionMaskScalesMasksToTheLargest) {
    QImage small(4, 2, QImage::Format_Grayscale8), large(40, 20, QImage::Format_Grayscale8);
    small.fill(0), large.fill(0);
    small.scanLine(0)[0] = 255, small.scanLine(1)[0] = 255;  // the left quarter
    for (int y = 0; y < 20; ++y) std::memset(large.scanLine(y) + 30, 180, 10);  // the right quarter
    large.setDevicePixelRatio(3);
    for (const QList<QImage>& masks : {QList<QImage>{small, large}, QList<QImage>{large, small}}) {
        const QImage u = ImageComposer::unionMask(masks);
        ASSERT_EQ(u.size(), QSize(40, 20));
        EXPECT_EQ(u.devicePixelRatio(), 3);
        EXPECT_EQ(u.constScanLine(10)[2], 255);   // from the small mask, scaled up
        EXPECT_EQ(u.constScanLine(10)[35], 180);  // from the large mask
        EXPECT_EQ(u.constScanLine(10)[20], 0);
    }
}

TEST(ComposerOperations, maskPixelsReadAnyFormatAsGreyOverBlack) {
    EXPECT_FALSE(ImageComposer::maskPixels(QImage()).has_value());
    QImage rgba(3, 2, QImage::Format_ARGB32);
    rgba.fill(QColor(255, 255, 255, 128));
    rgba.setPixel(0, 0, qRgba(255, 255, 255, 255));
    const auto px = ImageComposer::maskPixels(rgba);
    ASSERT_TRUE(px.has_value());
    EXPECT_EQ(px->width, 3);
    EXPECT_EQ(px->pixels.size(), 6);
    EXPECT_EQ(uchar(px->pixels[0]), 255);
    EXPECT_NEAR(uchar(px->pixels[1]), 128, 1);
    const QImage grey = test::discMask(8, 8, 4, 4, 2);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(grey.constScanLine(4)), 8), ImageComposer::maskPixels(grey)->pixels.mid(32, 8));
    EXPECT_EQ(ImageComposer::maskIdentityKey(grey), QStringLiteral("%1-8x8").arg(quint64(grey.cacheKey())));
}

TEST(ComposerOperations, downscaledAndNormalizedOrientation) {
    const QImage photo = test::gradientPhoto(400, 200);
    EXPECT_EQ(ImageComposer::downscaled(400, photo).cacheKey(), photo.cacheKey());
    EXPECT_EQ(ImageComposer::downscaled(1000, photo).cacheKey(), photo.cacheKey());
    EXPECT_EQ(ImageComposer::downscaled(100, photo).size(), QSize(100, 50));
    EXPECT_TRUE(ImageComposer::downscaled(100, QImage()).isNull());
    // Point sizes: a 400 × 200 pixel image at scale 2 is 200 × 100 points, drawn at scale 1.
    QImage retina = photo;
    retina.setDevicePixelRatio(2);
    const QImage small = ImageComposer::downscaled(100, retina);
    EXPECT_EQ(small.size(), QSize(100, 50));
    EXPECT_EQ(small.devicePixelRatio(), 1);
    // Area resampling: a fine checkerboard averages to grey instead of aliasing.
    QImage checks(400, 400, QImage::Format_RGB32);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x) checks.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    EXPECT_NEAR(qRed(ImageComposer::downscaled(40, checks).pixel(20, 20)), 128, 2);
    // Orientation: an upright image comes back as it is; a pending orientation is applied.
    EXPECT_EQ(ImageComposer::normalizedOrientation(photo).cacheKey(), photo.cacheKey());
    const QImage turned = ImageComposer::normalizedOrientation(withPendingOrientation(photo, 6));
    EXPECT_EQ(turned.size(), QSize(200, 400));
    EXPECT_EQ(turned.pixel(199, 0), photo.pixel(0, 0));  // rotated 90° clockwise
    EXPECT_EQ(ImageComposer::downscaled(100, withPendingOrientation(photo, 8)).size(), QSize(50, 100));
}

TEST(ComposerOperations, blendWithMaskAndMono) {
    const QImage fg = test::solidImage(100, 50, kRed), bg = test::solidImage(100, 50, Qt::blue);
    EXPECT_EQ(ImageComposer::blendWithMask(QImage(), fg, bg).cacheKey(), bg.cacheKey());
    const QImage out = ImageComposer::blendWithMask(leftHalfMask(10, 10), fg, bg);
    EXPECT_EQ(out.pixel(10, 10), kRed.rgb());
    EXPECT_EQ(out.pixel(90, 10), QColor(Qt::blue).rgb());
    QImage half(100, 50, QImage::Format_Grayscale8);
    half.fill(128);
    const QRgb mid = ImageComposer::blendWithMask(half, fg, bg).pixel(5, 5);
    EXPECT_NEAR(qRed(mid), (210 * 128 + 0 * 127) / 255, 1);
    EXPECT_NEAR(qBlue(mid), (40 * 128 + 255 * 127) / 255, 1);
    QImage scaled = fg;
    scaled.setDevicePixelRatio(3);
    EXPECT_EQ(ImageComposer::blendWithMask(half, scaled, bg).devicePixelRatio(), 3);
    const QImage mono = ImageComposer::monochromeImage(test::gradientPhoto(50, 50));
    for (int x = 0; x < 50; x += 7) EXPECT_TRUE(isGrey(mono.pixel(x, 25)));
}

// Registrations last for the whole process, so the releasers count into shared counters they own
// rather than into this test's stack. Releasers registered earlier (the layers' caches) and later
// ones all run, each once per release.
TEST(ComposerCaches, releaseCachesCallsEveryRegisteredReleaser) {
    std::vector<std::shared_ptr<std::atomic_int>> counters;
    for (int i = 0; i < 3; ++i) {
        counters.push_back(std::make_shared<std::atomic_int>(0));
        ImageComposer::registerCacheReleaser([counter = counters.back()] { ++*counter; });
    }
    // A cache a layer registered before this test is emptied too: the outline cache hands out a
    // new image after a release.
    const QImage mask = test::discMask(120, 80, 60, 40, 25);
    const qint64 before = renderSubjectStrokeOverlay(mask, EditorStrokeStyle::solid, 0.5).cacheKey();
    ASSERT_EQ(renderSubjectStrokeOverlay(mask, EditorStrokeStyle::solid, 0.5).cacheKey(), before);

    ImageComposer::releaseCaches();
    for (const auto& counter : counters) EXPECT_EQ(counter->load(), 1);
    EXPECT_NE(renderSubjectStrokeOverlay(mask, EditorStrokeStyle::solid, 0.5).cacheKey(), before);
    ImageComposer::releaseCaches();
    for (const auto& counter : counters) EXPECT_EQ(counter->load(), 2);
}
