// SPDX-License-Identifier: GPL-3.0-or-later
// The saved-photos grid's parts: the rows a list view makes only when in view (dates, then photos
// three to a row), and the thumbnails decoded at tile size, upright, cached and never waited on.
#include "test_support.h"
#include "ui/history/saved_photo_rows.h"
#include "ui/history/saved_photo_thumbnails.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QLocale>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace tessivo;
using tessivo::test::waitUntil;

namespace {

QByteArray jpeg(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "jpeg").write(image);
    return bytes;
}

// A JPEG whose APP1 EXIF block says orientation 6 (stored on its side, shown turned right).
QByteArray jpegStoredOnItsSide(const QImage& image) {
    QByteArray tiff(8 + 2 + 12 + 4, '\0');
    tiff[0] = tiff[1] = 'I';
    qToLittleEndian<quint16>(42, tiff.data() + 2);
    qToLittleEndian<quint32>(8, tiff.data() + 4);
    qToLittleEndian<quint16>(1, tiff.data() + 8);
    qToLittleEndian<quint16>(0x0112, tiff.data() + 10);
    qToLittleEndian<quint16>(3, tiff.data() + 12);
    qToLittleEndian<quint32>(1, tiff.data() + 14);
    qToLittleEndian<quint16>(6, tiff.data() + 18);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray length(2, '\0');
    qToBigEndian<quint16>(quint16(payload.size() + 2), length.data());
    const QByteArray plain = jpeg(image);
    return plain.left(2) + QByteArray("\xff\xe1", 2) + length + payload + plain.mid(2);
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(bytes);
    return path;
}

}  // namespace

TEST(SavedPhotoRows, EachDayIsADateRowThenItsPhotosThreeToARow) {
    const QDate today(2026, 5, 3), yesterday(2026, 5, 2), earlier(2026, 4, 20);
    QList<SavedPhotoRows::Entry> entries;
    for (int i = 0; i < 4; ++i) entries.append({QStringLiteral("/p/t%1.jpg").arg(i), today});
    for (int i = 0; i < 3; ++i) entries.append({QStringLiteral("/p/y%1.jpg").arg(i), yesterday});
    entries.append({QStringLiteral("/p/e0.jpg"), earlier});
    SavedPhotoRows rows;
    rows.setEntries(entries);

    const struct {
        QDate date;  // a date row, or (null) a photo row of `photos` photos
        int photos;
        bool firstDay, lastOfDay;
    } expected[] = {{today, 0, true, false},       {{}, 3, false, false}, {{}, 1, false, true},
                    {yesterday, 0, false, false},  {{}, 3, false, true},  {earlier, 0, false, false},
                    {{}, 1, false, true}};
    ASSERT_EQ(rows.rowCount(), int(std::size(expected)));
    int photo = 0;
    for (int i = 0; i < rows.rowCount(); ++i) {
        const auto& e = expected[i];
        const QModelIndex index = rows.index(i);
        EXPECT_EQ(rows.data(index, SavedPhotoRows::DateTextRole).toString(),
                  e.date.isValid() ? QLocale().toString(e.date, QLocale::ShortFormat) : QString())
            << "row " << i;
        const QVariantList photos = rows.data(index, SavedPhotoRows::PhotosRole).toList();
        ASSERT_EQ(photos.size(), e.photos) << "row " << i;
        for (const QVariant& url : photos) EXPECT_EQ(url.toUrl(), QUrl::fromLocalFile(entries[photo++].path)) << "row " << i;
        EXPECT_EQ(rows.data(index, SavedPhotoRows::FirstDayRole).toBool(), e.firstDay) << "row " << i;
        EXPECT_EQ(rows.data(index, SavedPhotoRows::LastOfDayRole).toBool(), e.lastOfDay) << "row " << i;
    }
    EXPECT_EQ(photo, entries.size()) << "every photo once, newest first";

    rows.setEntries({});
    EXPECT_EQ(rows.rowCount(), 0);
}

// A wider window asks for more photos to a row: the same photos, in the same order, each day still
// starting a row of its own; a count below one is one.
TEST(SavedPhotoRows, TheSameDaysRegroupIntoRowsOfTheColumnCount) {
    const QDate today(2026, 5, 3), yesterday(2026, 5, 2);
    QList<SavedPhotoRows::Entry> entries;
    for (int i = 0; i < 7; ++i) entries.append({QStringLiteral("/p/t%1.jpg").arg(i), today});
    for (int i = 0; i < 2; ++i) entries.append({QStringLiteral("/p/y%1.jpg").arg(i), yesterday});
    SavedPhotoRows rows;
    rows.setEntries(entries);
    const struct {
        int columns;
        QList<int> rowSizes;  // 0: a date row
    } cases[] = {
        {5, {0, 5, 2, 0, 2}},
        {9, {0, 7, 0, 2}},
        {3, {0, 3, 3, 1, 0, 2}},
        {0, {0, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        rows.setColumns(c.columns);
        EXPECT_EQ(rows.columns(), std::max(1, c.columns));
        QList<int> sizes;
        int photo = 0;
        for (int i = 0; i < rows.rowCount(); ++i) {
            const QVariantList photos = rows.data(rows.index(i), SavedPhotoRows::PhotosRole).toList();
            sizes << int(photos.size());
            for (const QVariant& url : photos) EXPECT_EQ(url.toUrl(), QUrl::fromLocalFile(entries[photo++].path)) << c.columns;
        }
        EXPECT_EQ(sizes, c.rowSizes) << c.columns << " columns";
        EXPECT_EQ(photo, entries.size()) << c.columns << " columns";
    }
}

// A thumbnail is the smallest picture that still covers its tile (never the whole photo, never
// enlarged), upright; anything that is not a readable regular file gives none, without waiting.
TEST(SavedPhotoThumbnails, DecodesAtTileSizeUprightAndRefusesWhatIsNotAPhoto) {
    QTemporaryDir dir;
    const QSize tile(194, 286);
    const QString fifo = dir.filePath("fifo.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        const char* name;
        QString path;
        QSize expected;  // empty: no thumbnail
    } cases[] = {
        {"large portrait photo", writeFile(dir, "big.jpg", jpeg(test::gradientPhoto(1200, 1600))), QSize(215, 286)},
        {"wide photo", writeFile(dir, "wide.jpg", jpeg(test::gradientPhoto(1600, 400))), QSize(1144, 286)},
        {"photo stored on its side", writeFile(dir, "side.jpg", jpegStoredOnItsSide(test::gradientPhoto(1600, 1200))), QSize(215, 286)},
        {"photo smaller than its tile", writeFile(dir, "small.jpg", jpeg(test::gradientPhoto(100, 80))), QSize(100, 80)},
        {"text named .jpg", writeFile(dir, "notes.jpg", "shopping list"), {}},
        {"FIFO named .jpg", fifo, {}},
        {"missing file", dir.filePath("gone.jpg"), {}},
    };
    for (const auto& c : cases) {
        const QImage thumbnail = SavedPhotoThumbnails::decode(c.path, tile);
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(thumbnail.isNull()) << c.name;
            continue;
        }
        EXPECT_EQ(thumbnail.size(), c.expected) << c.name;
    }
}

// A request's thumbnail comes back on the main thread and is kept: asking again takes it from the
// cache. A photo replaced under the same name is decoded again; a request cancelled before its turn
// is dropped unread.
TEST(SavedPhotoThumbnails, RequestsAreCachedRenewedWhenTheFileChangesAndDroppedWhenCancelled) {
    QTemporaryDir dir;
    const QSize tile(194, 286);
    const QString path = writeFile(dir, "a.jpg", jpeg(test::gradientPhoto(800, 600)));
    SavedPhotoThumbnails thumbnails;
    QObject context;

    EXPECT_FALSE(thumbnails.cached(path, tile));
    QImage received;
    thumbnails.request(path, tile, &context, CancellationToken(), [&](const QImage& image) { received = image; });
    ASSERT_TRUE(waitUntil([&] { return !received.isNull(); }));
    const auto hit = thumbnails.cached(path, tile);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->cacheKey(), received.cacheKey());
    EXPECT_FALSE(thumbnails.cached(path, QSize(97, 143))) << "another tile size is another thumbnail";

    // Replaced by a photo of another size, with a later time.
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(jpeg(test::gradientPhoto(300, 300)));
        file.close();
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    }
    EXPECT_FALSE(thumbnails.cached(path, tile));

    const QString other = writeFile(dir, "b.jpg", jpeg(test::gradientPhoto(640, 480)));
    CancellationToken cancelled;
    cancelled.cancel();
    bool called = false;
    thumbnails.request(other, tile, &context, cancelled, [&](const QImage&) { called = true; });
    thumbnails.waitForIdle();
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
    EXPECT_FALSE(thumbnails.cached(other, tile)) << "a cancelled request reads nothing";
}

// The cache is bounded in bytes: a library far larger than it keeps no more than the bound.
TEST(SavedPhotoThumbnails, TheCacheKeepsNoMoreThanItsBound) {
    QTemporaryDir dir;
    const QSize tile(100, 100);
    const qint64 oneThumbnail = 100ll * 100 * 4;
    SavedPhotoThumbnails thumbnails(5 * oneThumbnail, 1);
    QObject context;
    QStringList paths;
    for (int i = 0; i < 12; ++i) paths << writeFile(dir, QStringLiteral("p%1.jpg").arg(i), jpeg(test::solidImage(300, 300, QColor(i * 20, 0, 0))));
    int done = 0;
    for (const QString& path : paths) thumbnails.request(path, tile, &context, CancellationToken(), [&](const QImage&) { ++done; });
    ASSERT_TRUE(waitUntil([&] { return done == paths.size(); }));
    int kept = 0;
    for (const QString& path : paths) kept += thumbnails.cached(path, tile) ? 1 : 0;
    EXPECT_GT(kept, 0);
    EXPECT_LE(kept, 5);
}
