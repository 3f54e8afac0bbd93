// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the region shapes: every shape parses into its view box, fitting keeps the aspect by
// tight bounds, and paths are parsed once.
#include "render/layers/shape_vectors.h"

#include <gtest/gtest.h>

#include <QPainterPath>

using namespace tessivo;

TEST(ShapeVectors, EveryShapeParsesIntoItsViewBox) {
    for (SelectiveShape shape : allCases<SelectiveShape>()) {
        const ShapeVector v = shapeVector(shape);
        const QPainterPath p = v.parsedPath();
        const QRectF b = p.boundingRect();
        SCOPED_TRACE(rawValue(shape).toStdString());
        EXPECT_GT(p.elementCount(), 4);
        EXPECT_EQ(v.viewBox.topLeft(), QPointF(0, 0));
        // Curves may poke out of the view box by a fraction of a unit, never more.
        EXPECT_GT(b.width(), v.viewBox.width() * 0.8);
        EXPECT_LE(b.right(), v.viewBox.width() + 0.5);
        EXPECT_LE(b.bottom(), v.viewBox.height() + 0.5);
        EXPECT_GE(b.left(), -0.5);
        EXPECT_GE(b.top(), -0.5);
    }
}

TEST(ShapeVectors, Shape1FitsCentredKeepingItsAspect) {
    const QRectF fitted = shapeVector(SelectiveShape::shape1).path(QRectF(0, 0, 100, 100)).boundingRect();
    const double s = 100 / 45.6331;
    EXPECT_NEAR(fitted.height(), 100, 1e-6);
    EXPECT_NEAR(fitted.width(), 37.1252 * s, 1e-6);
    EXPECT_NEAR(fitted.center().x(), 50, 1e-6);
    EXPECT_NEAR(fitted.top(), 0, 1e-6);
}

TEST(ShapeVectors, FittingUsesTightCurveBoundsNotTheViewBox) {
    // shape7 is inset by 1.5 units in its view box; its curves still fill the rectangle.
    const QRectF r(20, 30, 200, 100);
    const QRectF fitted = shapeVector(SelectiveShape::shape7).path(r).boundingRect();
    EXPECT_NEAR(fitted.height(), 100, 1e-6);
    EXPECT_NEAR(fitted.center().x(), r.center().x(), 1e-6);
    EXPECT_NEAR(fitted.center().y(), r.center().y(), 1e-6);
    // shape2's control points stick out of its curves; the tight box is smaller than the control box.
    const QPainterPath heart = shapeVector(SelectiveShape::shape2).parsedPath();
    EXPECT_LT(heart.boundingRect().height(), heart.controlPointRect().height());
}

TEST(ShapeVectors, Shape8HasTwoClosedSubpaths) {
    const QPainterPath p = shapeVector(SelectiveShape::shape8).parsedPath();
    int moves = 0;
    for (int i = 0; i < p.elementCount(); ++i) moves += p.elementAt(i).isMoveTo();
    EXPECT_EQ(moves, 2);
    EXPECT_EQ(p.toSubpathPolygons().size(), 2);
    // Both bars are filled: a point in the lower bar and one in the upper part.
    EXPECT_TRUE(p.contains(QPointF(24, 39)));
    EXPECT_TRUE(p.contains(QPointF(24, 9)));
    EXPECT_FALSE(p.contains(QPointF(0.5, 0.5)));
}

TEST(ShapeVectors, PathsAreParsedOnceAndShared) {
    const ShapeVector v = shapeVector(SelectiveShape::shape3);
    const QPainterPath a = v.parsedPath();
    const QPainterPath b = v.parsedPath();
    EXPECT_EQ(a, b);
    // An empty rectangle gives a degenerate path rather than a crash.
    EXPECT_TRUE(v.path(QRectF(5, 5, 0, 0)).boundingRect().isEmpty());
}
