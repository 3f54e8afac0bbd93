// SPDX-License-Identifier: GPL-3.0-or-later
// Colour-keep regions and their outlines inside the full composition.
#include "render/composition/image_composer.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace tessivo;

namespace {

ColorRegion outlinedRegion(double cx, EditorStrokeStyle style) {
    ColorRegion r;
    r.shape = SelectiveShape::shape1;
    r.center = {cx, 0.5};
    r.size = {0.4, 0.6};
    r.strokeStyle = style;
    r.showStroke = style != EditorStrokeStyle::none;
    r.strokeWidth = 1;
    return r;
}

bool isGrey(QRgb p) { return std::abs(qRed(p) - qGreen(p)) < 8 && std::abs(qGreen(p) - qBlue(p)) < 8; }

}  // namespace

TEST(RegionComposition, LaterFillCoversEarlierOutline) {
    // Canvas 400 × 300. Region A (shape1 at x 0.4) spans x 86.8…233.2 with a solid white outline
    // 6.4 wide; region B (x 0.6, no outline) spans 166.8…313.2 and is drawn after A.
    EditorCompositionInput input;
    input.source = tessivo::test::solidImage(400, 300, QColor(200, 40, 40));
    input.nubraTextIsVisible = false;
    input.regions = {outlinedRegion(0.4, EditorStrokeStyle::solid), outlinedRegion(0.6, EditorStrokeStyle::none)};
    const QImage out = ImageComposer::composeEditedImage(input);
    ASSERT_EQ(out.size(), QSize(400, 300));
    EXPECT_EQ(out.pixel(87, 150), qRgb(255, 255, 255));  // A's outline outside B
    EXPECT_EQ(out.pixel(233, 150), qRgb(200, 40, 40));   // A's outline under B's colour
    EXPECT_EQ(out.pixel(150, 150), qRgb(200, 40, 40));   // inside A: colour
    EXPECT_TRUE(isGrey(out.pixel(20, 20)));              // outside: mono

    // With a Nubra style there is no colour keep: regions keep only their outlines.
    input.nubraStyle = NubraStyle::style1;
    const QImage styled = ImageComposer::composeEditedImage(input);
    EXPECT_EQ(styled.pixel(233, 150), qRgb(255, 255, 255));
    EXPECT_EQ(styled.pixel(20, 20), qRgb(200, 40, 40));
}
