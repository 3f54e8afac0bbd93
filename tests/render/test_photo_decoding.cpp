// Photo decoding: formats, EXIF orientation, and clear errors for bad files.
#include "render/io/photo_decoding.h"
#include "test_support.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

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

// A JPEG with an EXIF block whose orientation tag says `orientation`.
QByteArray jpegWithOrientation(const QImage& image, quint16 orientation) {
    const QByteArray jpeg = encode(image, "jpeg");
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    QByteArray ifd(2 + 12 + 4, '\0');
    qToLittleEndian<quint16>(1, ifd.data());
    qToLittleEndian<quint16>(0x0112, ifd.data() + 2);  // Orientation
    qToLittleEndian<quint16>(3, ifd.data() + 4);       // SHORT
    qToLittleEndian<quint32>(1, ifd.data() + 6);
    qToLittleEndian<quint16>(orientation, ifd.data() + 10);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff + ifd;
    QByteArray app1("\xff\xe1", 2);
    QByteArray length(2, '\0');
    qToBigEndian<quint16>(quint16(payload.size() + 2), length.data());
    return jpeg.left(2) + app1 + length + payload + jpeg.mid(2);
}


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
        {3, {60, 40}, {57, 37}},  // rotated 180°
        {6, {40, 60}, {37, 2}},   // rotated 90° clockwise: top left goes top right
        {8, {40, 60}, {2, 57}},   // rotated 90° anticlockwise: top left goes bottom left
        {2, {60, 40}, {57, 2}},   // mirrored
    };
    for (const auto& c : cases) {
        const DecodeResult r = decodePhoto(jpegWithOrientation(photo, c.orientation));
        ASSERT_TRUE(r.ok()) << c.orientation << qPrintable(r.error);
        EXPECT_EQ(r.image.size(), c.size) << c.orientation;
        EXPECT_LT(qGray(r.image.pixel(c.darkCorner)), 60) << c.orientation;
        EXPECT_EQ(pendingOrientation(r.image), 1);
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
