// SPDX-License-Identifier: GPL-3.0-or-later
// Subject cut-outs: transparency from the mask, filtering, and the crop rectangle with its margins.
#include "segmentation/subject_cutout.h"
#include "support/test_support.h"

#include <QColor>
#include <gtest/gtest.h>

using namespace tessivo;

namespace {

// Non-premultiplied colour of one pixel of a cut-out.
QRgb straightPixel(const QImage& image, int x, int y) { return qUnpremultiply(image.pixel(x, y)); }

// A mask with a filled rectangle of `value` on black.
QImage rectMask(int w, int h, QRect area, int value = 255) {
    // QImage leaves its pixel data uninitialised, so the fill supplies the black background.
    // QRect's right() and bottom() are inclusive: QRect(20, 10, 40, 30) sets columns 20 to 59 and
    // rows 10 to 39. Grayscale8 has one byte per pixel, so scanLine(y)[x] is pixel x.
    QImage mask(w, h, QImage::Format_Grayscale8);
    mask.fill(0);
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) mask.scanLine(y)[x] = uchar(value);
    return mask;
}

}  // namespace

TEST(SubjectCutout, KeepsThePhotoWhereTheMaskIsSetAndIsTransparentElsewhere) {
    const QImage photo = test::gradientPhoto(120, 80);
    QImage mask = rectMask(120, 80, QRect(20, 10, 40, 30));
    // Row 50 lies below the rectangle's last row, 39, so columns 70 to 89 there are the only
    // half-set pixels.
    for (int x = 70; x < 90; ++x) mask.scanLine(50)[x] = 128;  // a soft edge

    const QImage cut = subjectCutout(photo, PhotoFilter::none, PhotoAdjustments::neutral(), mask);
    ASSERT_EQ(cut.size(), photo.size());
    EXPECT_EQ(cut.format(), QImage::Format_ARGB32_Premultiplied);
    // ORing in full alpha makes the expectation an opaque copy of the photo's colour, whatever
    // alpha the photo's own pixel reports.
    EXPECT_EQ(cut.pixel(30, 20), photo.pixel(30, 20) | 0xff000000u);
    EXPECT_EQ(qAlpha(cut.pixel(5, 5)), 0);
    // Zero for the whole premultiplied value means the colour channels are zero as well as alpha.
    EXPECT_EQ(cut.pixel(100, 70), 0u);  // fully transparent, no colour left behind
    // Half-selected pixels are half transparent and keep their colour.
    EXPECT_NEAR(qAlpha(cut.pixel(80, 50)), 128, 1);
    // Premultiplying at about half alpha and unpremultiplying again drops low bits, hence the
    // tolerance of 3 per channel.
    const QRgb soft = straightPixel(cut, 80, 50), original = photo.pixel(80, 50);
    EXPECT_NEAR(qRed(soft), qRed(original), 3);
    EXPECT_NEAR(qGreen(soft), qGreen(original), 3);
    EXPECT_NEAR(qBlue(soft), qBlue(original), 3);
}

// The photo is 200 × 100 and the mask 20 × 10, a factor of 10. Mask columns 0 to 9 cover photo
// columns 0 to 99, so x = 40 reads mask column 4 (set) and x = 160 reads column 16 (unset).
TEST(SubjectCutout, StretchesASmallerMaskOverThePhotoAndKeepsItsScale) {
    QImage photo = test::solidImage(200, 100, QColor(200, 40, 40));
    photo.setDevicePixelRatio(2.0);
    const QImage mask = rectMask(20, 10, QRect(0, 0, 10, 10));  // left half

    const QImage cut = subjectCutout(photo, PhotoFilter::none, PhotoAdjustments::neutral(), mask);
    ASSERT_EQ(cut.size(), photo.size());
    EXPECT_DOUBLE_EQ(cut.devicePixelRatio(), 2.0);
    EXPECT_EQ(qAlpha(cut.pixel(40, 50)), 255);
    EXPECT_EQ(qAlpha(cut.pixel(160, 50)), 0);
}

TEST(SubjectCutout, AppliesTheFilterBeforeCuttingOut) {
    const QImage photo = test::solidImage(64, 64, QColor(220, 60, 30));
    const QImage mask = rectMask(64, 64, QRect(0, 0, 64, 64));
    // The mask covers everything, so any channel difference comes from the filter, not from
    // partial alpha.
    const QImage cut = subjectCutout(photo, PhotoFilter::mono, PhotoAdjustments::neutral(), mask);
    ASSERT_FALSE(cut.isNull());
    const QRgb p = straightPixel(cut, 32, 32);
    EXPECT_EQ(qAlpha(p), 255);
    EXPECT_NEAR(qRed(p), qGreen(p), 2);
    EXPECT_NEAR(qGreen(p), qBlue(p), 2);
}

TEST(SubjectCutout, NullInputsGiveNoImage) {
    const QImage photo = test::solidImage(10, 10, Qt::red);
    EXPECT_TRUE(subjectCutout(photo, PhotoFilter::none, PhotoAdjustments::neutral(), QImage()).isNull());
    EXPECT_TRUE(subjectCutout(QImage(), PhotoFilter::none, PhotoAdjustments::neutral(), rectMask(10, 10, QRect(0, 0, 5, 5))).isNull());
    // A null mask gives no crop as well as no cut-out.
    EXPECT_FALSE(subjectCrop(photo, QImage(), QRectF(0, 0, 1, 1), false).has_value());
}

TEST(SubjectCrop, GrowsTheRectangleByItsMarginAndClipsItToThePhoto) {
    struct Case {
        const char* name;
        QRectF rect;
        QRect expected;  // in pixels of the 1000 × 500 photo
    };
    // The expected sizes round the top and left edges down and the bottom and right edges up. For
    // the small subject, 0.365 × 500 = 182.5 gives 182 and 0.635 × 500 = 317.5 gives 318, so the
    // height is 136. For the tiny one, 0.5351 × 1000 = 535.1 gives 536, so the width is 536 − 465
    // = 71.
    const Case cases[] = {
        // 0.14 × 0.2 is below the minimum margin 0.035 on both axes.
        {"small subject", {0.4, 0.4, 0.2, 0.2}, QRect(365, 182, 270, 136)},
        // 0.14 × 0.5 = 0.07 on each side.
        {"large subject", {0.1, 0.2, 0.5, 0.5}, QRect(30, 65, 640, 320)},
        // Growing past the edges is clipped to the photo.
        {"at the left edge", {0.0, 0.0, 0.5, 1.0}, QRect(0, 0, 570, 500)},
        {"tiny subject gets the minimum margin", {0.5, 0.5, 1e-4, 1e-4}, QRect(465, 232, 71, 36)},
    };
    const QImage photo = test::gradientPhoto(1000, 500);
    // A full mask keeps every pixel opaque, so the corner check compares colour only.
    const QImage mask = rectMask(1000, 500, QRect(0, 0, 1000, 500));
    for (const auto& c : cases) {
        const auto crop = subjectCrop(photo, mask, c.rect, false);
        ASSERT_TRUE(crop.has_value()) << c.name;
        EXPECT_EQ(crop->size(), c.expected.size()) << c.name;
        EXPECT_DOUBLE_EQ(crop->devicePixelRatio(), 1.0) << c.name;
        // The crop's corner is the photo's pixel at the rectangle's corner.
        EXPECT_EQ(crop->pixel(0, 0), photo.pixel(c.expected.topLeft()) | 0xff000000u) << c.name;
    }
}

TEST(SubjectCrop, UsesTheMaskBoundsWhenAskedAndRejectsEmptyRectangles) {
    const QImage photo = test::gradientPhoto(400, 400);
    // QRect(100, 200, 100, 100) spans columns 100 to 199 and rows 200 to 299 of the 400 × 400
    // mask.
    const QImage mask = rectMask(400, 400, QRect(100, 200, 100, 100));  // bounds (0.25, 0.5, 0.25, 0.25)

    const auto fromMask = subjectCrop(photo, mask, QRectF(), true);
    ASSERT_TRUE(fromMask.has_value());
    // 0.035 margin = 14 pixels on each side.
    EXPECT_EQ(fromMask->size(), QSize(128, 128));
    // The crop starts at photo (86, 186). Crop (64, 64) is photo (150, 250), inside the mask. Crop
    // (2, 2) is photo (88, 188), outside it, so the crop is also cut out by the mask.
    EXPECT_EQ(qAlpha(fromMask->pixel(64, 64)), 255);
    EXPECT_EQ(qAlpha(fromMask->pixel(2, 2)), 0);

    // Zero width and negative height both count as empty.
    EXPECT_FALSE(subjectCrop(photo, mask, QRectF(0.2, 0.2, 0, 0.3), false).has_value());
    EXPECT_FALSE(subjectCrop(photo, mask, QRectF(0.2, 0.2, 0.3, -0.1), false).has_value());
}

TEST(SubjectCrop, LimitsTheLongerSideTo1024AtScaleOne) {
    QImage photo = test::gradientPhoto(3000, 1500);
    photo.setDevicePixelRatio(3.0);
    // The mask is a tenth of the photo's pixel size and is stretched over it, as in the cut-out.
    const QImage mask = rectMask(300, 150, QRect(0, 0, 300, 150));
    const auto crop = subjectCrop(photo, mask, QRectF(0, 0, 1, 1), false);
    ASSERT_TRUE(crop.has_value());
    // The full 3000 × 1500 photo is scaled so its longer side is 1024, giving 1024 × 512.
    EXPECT_EQ(crop->size(), QSize(1024, 512));
    EXPECT_DOUBLE_EQ(crop->devicePixelRatio(), 1.0);
}
