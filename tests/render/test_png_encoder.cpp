// SPDX-License-Identifier: GPL-3.0-or-later
// The striped PNG encoder: files that decoders read back pixel for pixel, across stripe seams,
// formats and sizes.
#include "render/io/png_encoder.h"

#include <QBuffer>
#include <QImageReader>
#include <gtest/gtest.h>

using namespace tessivo;

namespace {

// Colours that vary in every channel and row, with partly transparent and transparent pixels.
QImage pattern(int width, int height, QImage::Format format) {
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int a = (x + y) % 7 == 0 ? 0 : ((x * 3 + y) % 5 == 0 ? 97 : 255);
            image.setPixel(x, y, qRgba((x * 7 + y) & 255, (y * 5 + x * 3) & 255, (x * y) & 255, a));
        }
    return image.convertToFormat(format);
}

QImage decode(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, "png");
    return reader.read();
}

}  // namespace

TEST(PngEncoder, DecodesBackToTheSamePixels) {
    struct Case {
        int width, height;
        QImage::Format format;
    };
    // One row, one column, fewer rows than a stripe, many stripes with a short last one.
    const Case cases[] = {{1, 1, QImage::Format_ARGB32},
                          {13, 1, QImage::Format_ARGB32_Premultiplied},
                          {1, 300, QImage::Format_ARGB32},
                          {37, 63, QImage::Format_ARGB32},
                          {211, 1031, QImage::Format_ARGB32},
                          {97, 517, QImage::Format_ARGB32_Premultiplied},
                          {64, 700, QImage::Format_RGB32},
                          {50, 200, QImage::Format_RGBA8888},
                          {50, 200, QImage::Format_RGB888}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " format " << int(c.format));
        const QImage source = pattern(c.width, c.height, c.format);
        const QByteArray bytes = encodePng(source);
        ASSERT_FALSE(bytes.isEmpty());
        const QImage decoded = decode(bytes);
        ASSERT_FALSE(decoded.isNull());
        ASSERT_EQ(decoded.size(), source.size());
        EXPECT_EQ(decoded.hasAlphaChannel(), source.hasAlphaChannel());
        // Premultiplied sources come back as the colours they stand for.
        const QImage expected = source.convertToFormat(QImage::Format_ARGB32);
        const QImage actual = decoded.convertToFormat(QImage::Format_ARGB32);
        int mismatches = 0;
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x) {
                const QRgb e = expected.pixel(x, y), a = actual.pixel(x, y);
                // Fully transparent pixels have no colour to keep.
                if (qAlpha(e) == 0 ? qAlpha(a) != 0 : e != a) ++mismatches;
            }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(PngEncoder, NullImageGivesNothing) { EXPECT_TRUE(encodePng(QImage()).isEmpty()); }
