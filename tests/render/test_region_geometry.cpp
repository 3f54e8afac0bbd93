// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of region paths, the region outline render key and the region overlay renderer.
#include "render/outlines/region_stroke_overlay_renderer.h"
#include "render/layers/regions.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>

using namespace tessivo;

namespace {

// Sets only the fields the path depends on; stroke fields keep their defaults, so tests that need
// an outline set strokeStyle themselves.
ColorRegion region(SelectiveShape shape, QPointF center, QSizeF size, double rotation = 0) {
    ColorRegion r;
    r.shape = shape;
    r.center = center;
    r.size = size;
    r.rotation = rotation;
    return r;
}

// Compares each of x, y, width and height within a tolerance, because path bounds come from
// floating-point geometry and are not exact.
void expectRect(const QRectF& actual, const QRectF& expected, double tolerance = 1e-6) {
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
    EXPECT_NEAR(actual.width(), expected.width(), tolerance);
    EXPECT_NEAR(actual.height(), expected.height(), tolerance);
}

}  // namespace

TEST(RegionPath, ShapeFittedCentredInTheRegionRectangle) {
    // Size (0.3, 0.2) at (0.5, 0.5) on 1000 × 800: the rectangle (350, 320, 300, 160); the square
    // shape4 inside it is 160 × 160, centred.
    const QRectF canvas(0, 0, 1000, 800);
    expectRect(regionPath(canvas, region(SelectiveShape::shape4, {0.5, 0.5}, {0.3, 0.2})).boundingRect(),
               QRectF(420, 320, 160, 160));
    // The canvas origin shifts the path.
    expectRect(regionPath(QRectF(10, 20, 1000, 800), region(SelectiveShape::shape4, {0.5, 0.5}, {0.3, 0.2})).boundingRect(),
               QRectF(430, 340, 160, 160));
    // A tall shape in a wide rectangle keeps its aspect ratio.
    const QRectF tall = regionPath(canvas, region(SelectiveShape::shape1, {0.25, 0.5}, {0.3, 0.2})).boundingRect();
    EXPECT_NEAR(tall.height(), 160, 1e-6);
    // In a 300 × 160 rectangle the height limits the fit, so the height is 160 and the width
    // follows the shape's 37.1252 : 45.6331 proportions, about 130.2.
    EXPECT_NEAR(tall.width(), 160 * 37.1252 / 45.6331, 1e-6);
    // The centre stays at the region centre: 0.25 × 1000 = 250.
    EXPECT_NEAR(tall.center().x(), 250, 1e-6);
}

TEST(RegionPath, RotationTurnsAboutTheRectangleCentre) {
    const QRectF canvas(0, 0, 1000, 800);
    const auto base = region(SelectiveShape::shape1, {0.4, 0.6}, {0.3, 0.2});
    const QPainterPath straight = regionPath(canvas, base);
    auto turned = base;
    turned.rotation = 0.0;
    // A zero angle must give exactly the same path as the unrotated region, not just the same
    // bounds.
    EXPECT_EQ(regionPath(canvas, turned), straight);
    turned.rotation = M_PI / 2;
    const QRectF a = straight.boundingRect(), b = regionPath(canvas, turned).boundingRect();
    EXPECT_NEAR(b.center().x(), a.center().x(), 1e-6);
    EXPECT_NEAR(b.center().y(), a.center().y(), 1e-6);
    // A quarter turn about the centre swaps the bounding box's width and height while its centre
    // stays put.
    EXPECT_NEAR(b.width(), a.height(), 1e-6);
    EXPECT_NEAR(b.height(), a.width(), 1e-6);
    turned.rotation = std::nan("");  // never a broken path
    EXPECT_EQ(regionPath(canvas, turned), straight);
}

TEST(RegionStrokeRenderKey, EqualOnlyWhenEveryBitIsEqual) {
    ColorRegion r = region(SelectiveShape::shape3, {0.5, 0.5}, {0.3, 0.3});
    // Fixes the canvas, frame size and scale so each comparison varies only the regions or the
    // crop origin.
    const auto key = [](const QList<ColorRegion>& regions, double cropX = 0) {
        return RegionStrokeRenderKey::make(regions, QSizeF(1000, 800), QPointF(cropX, 0), QSizeF(390, 520), 3);
    };
    EXPECT_EQ(key({r}), key({r}));
    EXPECT_NE(key({r}), key({r}, -0.0));  // -0 and +0 differ as bit patterns
    auto nudged = r;
    // nextafter makes the smallest representable change, so the key must compare exact bits rather
    // than use a tolerance.
    nudged.strokeWidth = std::nextafter(r.strokeWidth, 1.0);
    EXPECT_NE(key({r}), key({nudged}));
    nudged = r;
    nudged.center.setX(std::nextafter(0.5, 0.0));
    EXPECT_NE(key({r}), key({nudged}));
    nudged = r;
    nudged.strokeStyle = EditorStrokeStyle::heart;
    EXPECT_NE(key({r}), key({nudged}));
    EXPECT_NE(key({r}), key({}));
    // A different screen scale (2 against 3) must also change the key.
    EXPECT_NE(RegionStrokeRenderKey::make({r}, QSizeF(1000, 800), {}, QSizeF(390, 520), 2), key({r}));
    // Only regions with an outline are considered.
    auto hidden = r;
    hidden.showStroke = false;
    auto plain = r;
    plain.strokeStyle = EditorStrokeStyle::none;
    // Regions with showStroke off or style none are dropped, and the remaining ones keep their
    // order.
    EXPECT_EQ(regionsWithStroke({hidden, r, plain}), QList<ColorRegion>{r});
}

TEST(RegionStrokeOverlayRenderer, OneFrameSizedImagePerOutlinedRegion) {
    RegionStrokeOverlayRenderer renderer;
    auto a = region(SelectiveShape::shape4, {0.5, 0.5}, {0.4, 0.4});
    a.strokeStyle = EditorStrokeStyle::solid;
    auto none = region(SelectiveShape::shape2, {0.3, 0.3}, {0.2, 0.2});
    none.strokeStyle = EditorStrokeStyle::none;
    // Canvas 400 × 300, the visible frame 200 × 150 starting at (100, 75), screen scale 2.
    const auto overlays = renderer.render({a, none}, QSizeF(400, 300), QPointF(100, 75), QSizeF(200, 150), 2);
    ASSERT_TRUE(overlays);
    // Only region a has an outline, so the map holds a single image, keyed by a's id.
    ASSERT_EQ(overlays->size(), 1);
    const QImage image = overlays->value(a.id);
    EXPECT_EQ(image.size(), QSize(400, 300));
    // A 200 × 150 frame at scale 2 gives 400 × 300 pixels, with the ratio set so the image draws
    // at frame size.
    EXPECT_EQ(image.devicePixelRatio(), 2);
    // shape4 spans 120 × 120 around the canvas centre (200, 150): its left tip at canvas x 140
    // is at frame x 40, pixel 80; the centre stays clear.
    EXPECT_GT(qAlpha(image.pixel(80, 150)), 100);
    // The canvas centre (200, 150) is frame (100, 75), which is pixel (200, 150). It is inside the
    // shape, and only the outline is drawn there.
    EXPECT_EQ(qAlpha(image.pixel(200, 150)), 0);
    // Degenerate sizes draw nothing; a cancelled render has no result.
    EXPECT_TRUE(renderer.render({a}, QSizeF(400, 300), {}, QSizeF(0, 150), 2)->isEmpty());
    EXPECT_TRUE(renderer.render({a}, QSizeF(-1, 300), {}, QSizeF(200, 150), 2)->isEmpty());
    CancellationToken cancel;
    cancel.cancel();
    // The token is cancelled before rendering starts, so the optional is empty.
    EXPECT_FALSE(renderer.render({a}, QSizeF(400, 300), {}, QSizeF(200, 150), 2, cancel));
}

TEST(RegionStrokeOverlayRenderer, AsyncResultArrivesOnTheContextUnlessCancelled) {
    RegionStrokeOverlayRenderer renderer;
    auto a = region(SelectiveShape::shape6, {0.5, 0.5}, {0.4, 0.4});
    a.strokeStyle = EditorStrokeStyle::star;
    QObject context;
    int delivered = 0;
    // A fresh token: this callback should run once, on context, adding 1 for the single outlined
    // region.
    renderer.renderAsync({a}, QSizeF(400, 300), {}, QSizeF(400, 300), 1, CancellationToken(), &context,
                         [&](const RegionStrokeOverlayRenderer::OverlayMap& map) { delivered += int(map.size()); });
    CancellationToken cancelled;
    renderer.renderAsync({a}, QSizeF(400, 300), {}, QSizeF(400, 300), 1, cancelled, &context,
                         [&](const RegionStrokeOverlayRenderer::OverlayMap&) { delivered += 100; });
    // Cancelled after the request is issued; the test expects this callback never to add its 100.
    cancelled.cancel();
    EXPECT_TRUE(tessivo::test::waitUntil([&] { return delivered > 0; }));
    // Waits 100 ms more, so a late delivery from the cancelled request would still be counted.
    tessivo::test::spin(std::chrono::milliseconds(100));
    EXPECT_EQ(delivered, 1);
}
