// SPDX-License-Identifier: GPL-3.0-or-later
// Photo decoding: formats, EXIF orientation, and clear errors for bad files.
#include "render/io/photo_decoding.h"
#include "test_support.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace tessivo;

namespace {

QByteArray encode(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(image);
    return bytes;
}

// An EXIF block (TIFF header and IFD0, no "Exif" marker) whose orientation tag says `orientation`,
// little- or big-endian, followed by `padding` bytes (as a large preview or maker note would be).
QByteArray exifBlock(quint16 orientation, bool bigEndian, qsizetype padding = 0) {
    QByteArray tiff(8 + 2 + 12 + 4, '\0');
    auto put16 = [&](int at, quint16 v) { bigEndian ? qToBigEndian(v, tiff.data() + at) : qToLittleEndian(v, tiff.data() + at); };
    auto put32 = [&](int at, quint32 v) { bigEndian ? qToBigEndian(v, tiff.data() + at) : qToLittleEndian(v, tiff.data() + at); };
    tiff[0] = tiff[1] = bigEndian ? 'M' : 'I';
    put16(2, 42);
    put32(4, 8);  // IFD0 right after the header
    put16(8, 1);
    put16(10, 0x0112);  // Orientation
    put16(12, 3);       // SHORT
    put32(14, 1);
    put16(18, orientation);
    return tiff + QByteArray(padding, '\x5a');
}

// A JPEG with the EXIF block in an APP1 segment.
QByteArray jpegWithOrientation(const QImage& image, quint16 orientation) {
    const QByteArray jpeg = encode(image, "jpeg");
    const QByteArray payload = QByteArray("Exif\0\0", 6) + exifBlock(orientation, false);
    QByteArray length(2, '\0');
    qToBigEndian<quint16>(quint16(payload.size() + 2), length.data());
    return jpeg.left(2) + QByteArray("\xff\xe1", 2) + length + payload + jpeg.mid(2);
}

// A PNG with the EXIF block in an eXIf chunk before the image data.
QByteArray pngWithExif(const QImage& image, const QByteArray& exif) {
    const QByteArray png = encode(image, "png");
    const QByteArray body = "eXIf" + exif;
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(quint32(body.size() - 4), chunk.data());
    chunk += body;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))), crc.data());
    chunk += crc;
    const qsizetype afterHeader = 8 + 25;  // signature and IHDR
    return png.left(afterHeader) + chunk + png.mid(afterHeader);
}

QByteArray pngWithOrientation(const QImage& image, quint16 orientation) { return pngWithExif(image, exifBlock(orientation, true)); }

// A WebP in the extended layout: a VP8X chunk announcing EXIF, the image, then an EXIF chunk.
QByteArray webpWithExif(const QImage& image, const QByteArray& exif) {
    const QByteArray simple = encode(image, "webp");
    auto chunk = [](const char* fourCC, QByteArray data) {
        QByteArray c(fourCC, 4);
        QByteArray size(4, '\0');
        qToLittleEndian<quint32>(quint32(data.size()), size.data());
        if (data.size() % 2) data += '\0';
        return c + size + data;
    };
    QByteArray vp8x(11, '\0');  // one spare byte for the last 32-bit write
    vp8x[0] = 0x08;  // EXIF present
    qToLittleEndian<quint32>(quint32(image.width() - 1), vp8x.data() + 4);
    qToLittleEndian<quint32>(quint32(image.height() - 1), vp8x.data() + 7);
    const QByteArray chunks = chunk("VP8X", vp8x.left(10)) + simple.mid(12) + chunk("EXIF", exif);
    QByteArray riffSize(4, '\0');
    qToLittleEndian<quint32>(quint32(4 + chunks.size()), riffSize.data());
    return "RIFF" + riffSize + "WEBP" + chunks;
}

QByteArray webpWithOrientation(const QImage& image, quint16 orientation) { return webpWithExif(image, exifBlock(orientation, false)); }

}  // namespace

TEST(PhotoDecoding, readsCommonFormatsInTheWorkingFormat) {
    const QImage photo = test::gradientPhoto(64, 48);
    for (const char* format : {"png", "jpeg", "bmp"}) {
        const DecodeResult r = decodePhoto(encode(photo, format));
        ASSERT_TRUE(r.ok()) << format << " " << qPrintable(r.error);
        EXPECT_EQ(r.image.size(), photo.size()) << format;
        EXPECT_EQ(r.image.format(), QImage::Format_RGB32) << format;
    }
    QImage withAlpha(8, 8, QImage::Format_ARGB32);
    withAlpha.fill(QColor(10, 20, 30, 100));
    const DecodeResult r = decodePhoto(encode(withAlpha, "png"));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.image.format(), QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(r.image.pixel(3, 3)), 100);
}

// Every orientation, in every format that stores one; values outside 1…8 are ignored.
TEST(PhotoDecoding, appliesTheExifOrientation) {
    QImage photo(60, 40, QImage::Format_RGB32);
    photo.fill(Qt::white);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) photo.setPixel(x, y, qRgb(0, 0, 0));  // dark corner top left
    const struct {
        quint16 orientation;
        QSize size;
        QPoint darkCorner;
    } cases[] = {
        {1, {60, 40}, {2, 2}},
        {2, {60, 40}, {57, 2}},   // mirrored
        {3, {60, 40}, {57, 37}},  // rotated 180°
        {4, {60, 40}, {2, 37}},   // flipped
        {5, {40, 60}, {2, 2}},    // transposed
        {6, {40, 60}, {37, 2}},   // rotated 90° clockwise: top left goes top right
        {7, {40, 60}, {37, 57}},  // transversed
        {8, {40, 60}, {2, 57}},   // rotated 90° anticlockwise: top left goes bottom left
        {0, {60, 40}, {2, 2}},    // invalid: as stored
        {9, {60, 40}, {2, 2}},
    };
    const struct {
        const char* name;
        QByteArray (*file)(const QImage&, quint16);
    } formats[] = {{"jpeg", jpegWithOrientation}, {"png", pngWithOrientation}, {"webp", webpWithOrientation}};
    for (const auto& format : formats) {
        for (const auto& c : cases) {
            const DecodeResult r = decodePhoto(format.file(photo, c.orientation));
            ASSERT_TRUE(r.ok()) << format.name << " " << c.orientation << qPrintable(r.error);
            EXPECT_EQ(r.image.size(), c.size) << format.name << " " << c.orientation;
            EXPECT_LT(qGray(r.image.pixel(c.darkCorner)), 60) << format.name << " " << c.orientation;
            EXPECT_EQ(pendingOrientation(r.image), 1);
        }
    }
}

// An EXIF block of several megabytes (a large preview after the first directory) still turns the
// photo upright.
TEST(PhotoDecoding, readsTheOrientationOfALargeExifBlock) {
    const QImage photo = test::gradientPhoto(60, 40);
    const qsizetype padding = 2 * 1024 * 1024;
    const struct {
        const char* name;
        QByteArray file;
    } cases[] = {
        {"png", pngWithExif(photo, exifBlock(6, true, padding))},
        {"webp", webpWithExif(photo, exifBlock(6, false, padding))},
    };
    for (const auto& c : cases) {
        const DecodeResult r = decodePhoto(c.file);
        ASSERT_TRUE(r.ok()) << c.name << " " << qPrintable(r.error);
        EXPECT_EQ(r.image.size(), QSize(40, 60)) << c.name;
    }
}

TEST(PhotoDecoding, givesClearErrorsForBadData) {
    const QImage photo = test::gradientPhoto(64, 48);
    const QByteArray jpeg = encode(photo, "jpeg"), png = encode(photo, "png");
    const struct {
        const char* name;
        QByteArray data;
        const char* message;
    } cases[] = {
        {"empty", {}, "empty"},
        {"garbage", QByteArray(500, 'x'), "not an image"},
        {"truncated jpeg", jpeg.left(jpeg.size() / 2), "truncated"},
        {"truncated png", png.left(png.size() / 2), ""},
    };
    for (const auto& c : cases) {
        const DecodeResult r = decodePhoto(c.data);
        EXPECT_FALSE(r.ok()) << c.name;
        EXPECT_TRUE(r.error.contains(QLatin1String(c.message))) << c.name << ": " << r.error.toStdString();
        EXPECT_FALSE(r.error.isEmpty()) << c.name;
    }
}

static quint32 pngCrc32(const QByteArray& data) {
    quint32 crc = 0xffffffffu;
    for (char ch : data) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A header claiming an absurd size is refused before anything is allocated.
TEST(PhotoDecoding, refusesAbsurdlyLargeImages) {
    QByteArray png = encode(test::gradientPhoto(16, 16), "png");
    // IHDR data starts at 16: width, height (big-endian), then its CRC over type and data at 29.
    qToBigEndian<quint32>(60000, png.data() + 16);
    qToBigEndian<quint32>(60000, png.data() + 20);
    qToBigEndian<quint32>(pngCrc32(png.mid(12, 17)), png.data() + 29);
    const DecodeResult r = decodePhoto(png);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.error.contains(QLatin1String("too large"))) << r.error.toStdString();
    // The cap is a limit of one decode.
    DecodeLimits small;
    small.maxPixels = 1000;
    EXPECT_FALSE(decodePhoto(encode(test::gradientPhoto(64, 48), "png"), small).ok());
}

TEST(PhotoDecoding, loadsATwelveMegapixelPhoto) {
    const DecodeResult r = decodePhoto(encode(test::gradientPhoto(4000, 3000), "jpeg"));
    ASSERT_TRUE(r.ok()) << qPrintable(r.error);
    EXPECT_EQ(r.image.size(), QSize(4000, 3000));
}

TEST(PhotoDecoding, filesReportTheirPath) {
    QTemporaryDir dir;
    const QString missing = dir.filePath("missing.jpg");
    DecodeResult r = decodePhotoFile(missing);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.error.contains(missing));
    r = decodePhotoFile(dir.path());
    EXPECT_FALSE(r.ok());
    const QString good = dir.filePath("photo.png");
    ASSERT_TRUE(test::gradientPhoto(30, 20).save(good));
    r = decodePhotoFile(good);
    ASSERT_TRUE(r.ok()) << qPrintable(r.error);
    EXPECT_EQ(r.image.size(), QSize(30, 20));
}
