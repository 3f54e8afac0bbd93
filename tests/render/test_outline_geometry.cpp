// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the outline path helpers: glyph shapes, flattening, sampling, offsetting, spacing and
// outline paths.
#include "render/outlines/outline_geometry.h"
#include "render/layers/shape_vectors.h"

#include <gtest/gtest.h>

#include <QPolygonF>
#include <cmath>

using namespace tessivo;

namespace {
double distance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }
}  // namespace

TEST(OutlineGeometry, FallbackGlyphShapes) {
    const QPainterPath star = starPath(20);
    ASSERT_EQ(star.elementCount(), 11);  // ten vertices and the closing line
    EXPECT_NEAR(star.elementAt(0).x, 0, 1e-9);
    EXPECT_NEAR(star.elementAt(0).y, -10, 1e-9);  // first point straight up
    EXPECT_NEAR(distance(star.elementAt(1), QPointF()), 4.8, 1e-9);  // inner radius 0.48 R
    EXPECT_EQ(star.fillRule(), Qt::WindingFill);
    EXPECT_TRUE(star.contains(QPointF(0, 0)));

    const QRectF heart = heartPath(100).boundingRect();
    EXPECT_NEAR(heart.bottom(), 38, 1e-6);  // the tip at 0.88 of the square
    EXPECT_TRUE(heartPath(100).contains(QPointF(-20, -10)));
    EXPECT_FALSE(heartPath(100).contains(QPointF(0, -30)));  // above the notch between the lobes

    const QPainterPath flower = flowerPath(100);
    EXPECT_TRUE(flower.contains(QPointF(28, 0)));  // a petal at 0°
    EXPECT_TRUE(flower.contains(QPointF(0, 0)));   // the centre disc
    EXPECT_FALSE(flower.contains(QPointF(-15, 0)));  // between the centre and the petals at 144°, 216°
}

TEST(OutlineGeometry, FlattenSplitsSubpathsAndDropsTheClosingPoint) {
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(10, 0);
    path.lineTo(10, 10);
    path.closeSubpath();
    path.moveTo(20, 0);
    path.cubicTo(30, 0, 30, 10, 20, 10);
    path.moveTo(50, 50);  // a lone move: too short to keep
    path.lineTo(51, 50);
    const auto points = flattenPath(path);
    EXPECT_EQ(points.size(), 4 + 1 + 24 + 2);
    const auto polylines = flattenSubpaths(path);
    ASSERT_EQ(polylines.size(), 2);
    EXPECT_EQ(polylines[0], (QList<QPointF>{{0, 0}, {10, 0}, {10, 10}}));  // closing point dropped
    EXPECT_EQ(polylines[1].size(), 25);
    EXPECT_EQ(polylines[1].last(), QPointF(20, 10));
    // shape8 is two closed bars.
    EXPECT_EQ(flattenSubpaths(shapeVector(SelectiveShape::shape8).parsedPath()).size(), 2);
}

TEST(OutlineGeometry, SamplePathFallsBackToTheBoundingEllipse) {
    QPainterPath line;
    line.moveTo(0, 0);
    line.lineTo(100, 50);
    const auto samples = samplePath(line, 10);
    ASSERT_GT(samples.size(), 10);
    for (const QPointF& p : samples) {
        const double ex = (p.x() - 50) / 50, ey = (p.y() - 25) / 25;
        EXPECT_NEAR(ex * ex + ey * ey, 1, 1e-6);
    }
    QPainterPath flat;  // an empty box gives no samples
    flat.moveTo(0, 5);
    flat.lineTo(40, 5);
    EXPECT_TRUE(samplePath(flat, 10).isEmpty());
    // A real outline is sampled along itself at about the spacing, straight sides included
    // (shape1 is a plain rectangle: its corners alone would be four samples).
    const auto rectangle = samplePath(shapeVector(SelectiveShape::shape1).path(QRectF(0, 0, 100, 100)), 20);
    EXPECT_NEAR(rectangle.size(), 2 * (81.36 + 100) / 20, 2);
    for (qsizetype i = 1; i < rectangle.size(); ++i) EXPECT_LE(distance(rectangle[i - 1], rectangle[i]), 20 + 20 / 8.0 + 1e-9);
}

TEST(OutlineGeometry, OffsetPolygonMovesAwayFromTheCentre) {
    QList<QPointF> square;
    for (int i = 0; i < 40; ++i) square.append(QPointF(i * 2.5, 0));
    for (int i = 0; i < 40; ++i) square.append(QPointF(100, i * 2.5));
    for (int i = 0; i < 40; ++i) square.append(QPointF(100 - i * 2.5, 100));
    for (int i = 0; i < 40; ++i) square.append(QPointF(0, 100 - i * 2.5));
    const QRectF moved = QPolygonF(offsetPolygon(square, QPointF(50, 50), 6)).boundingRect();
    EXPECT_NEAR(moved.left(), -6, 0.01);
    EXPECT_NEAR(moved.right(), 106, 0.01);
    EXPECT_NEAR(moved.top(), -6, 0.01);
    EXPECT_NEAR(moved.bottom(), 106, 0.01);
    EXPECT_EQ(offsetPolygon(square, QPointF(50, 50), 0), square);
    const QList<QPointF> two{{0, 0}, {1, 1}};
    EXPECT_EQ(offsetPolygon(two, QPointF(), 5), two);
}

TEST(OutlineGeometry, PlaceSpacedKeepsDistanceAcrossCallsAndAtTheSeam) {
    QList<QPointF> placed;
    QList<QPointF> ring;
    for (int i = 0; i < 36; ++i) ring.append(QPointF(50 + 40 * std::cos(i * M_PI / 18), 50 + 40 * std::sin(i * M_PI / 18)));
    const auto first = placeSpaced(ring, placed, 15);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_GE(distance(first.first(), first.last()), 15);  // the seam is not crowded
    // A second, overlapping ring of the same render keeps clear of the first one's points.
    QList<QPointF> shifted;
    for (const QPointF& p : ring) shifted.append(p + QPointF(6, 0));
    const auto second = placeSpaced(shifted, placed, 15);
    for (const QPointF& a : second)
        for (const QPointF& b : first) EXPECT_GE(distance(a, b), 15);
    EXPECT_EQ(placed.size(), first.size() + second.size());
    EXPECT_TRUE(placeSpaced(ring, placed, 0).isEmpty());
}

TEST(OutlineGeometry, OutlinePathStraightOrCurved) {
    const QList<QPointF> points{{0, 0}, {10, 0}, {20, 5}, {10, 10}, {0, 10}};
    const QPainterPath straight = outlinePath(points, 0, false);
    EXPECT_EQ(straight.elementCount(), 6);  // move, four lines, closing line
    EXPECT_EQ(QPointF(straight.elementAt(2)), QPointF(20, 5));
    const QPainterPath curved = outlinePath(points, 0, true);
    EXPECT_EQ(curved.elementCount(), 1 + 3 * 5);
    // The first cubic's control points: p0 + (p1 − p4) × 0.82 / 6 and p1 − (p2 − p0) × 0.82 / 6.
    EXPECT_NEAR(curved.elementAt(1).x, 10 * 0.82 / 6, 1e-9);
    EXPECT_NEAR(curved.elementAt(1).y, -10 * 0.82 / 6, 1e-9);
    EXPECT_NEAR(curved.elementAt(2).x, 10 - 20 * 0.82 / 6, 1e-9);
    EXPECT_TRUE(outlinePath({{0, 0}, {1, 1}}, 1, false).isEmpty());
}
