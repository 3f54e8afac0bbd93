// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of outline tracing: squares, rings, corner-touching parts, tiny parts, contours per part
// and the contour cache.
#include "render/masks/mask_analysis.h"
#include "test_mask_fixtures.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QPolygonF>
#include <cmath>

using namespace tessivo;
using namespace tessivo::ImageComposer;
using tessivo::test::ByteMask;
using tessivo::test::maskFromRows;

namespace {

// The polygon is only built to take its bounding rectangle.
QRectF boundsOf(const QList<QPointF>& points) { return QPolygonF(points).boundingRect(); }

double distance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

// Traces the first part, which is the largest, passing the same 4 as the subjectContours calls
// below; no part means no outline.
QList<QPointF> outlineOf(const ByteMask& m) {
    const auto parts = maskComponents(m.pixels, m.width, m.height);
    if (parts.empty()) return {};
    return traceComponentOutline(parts[0], m.width, m.height, 4);
}

}  // namespace

TEST(TraceComponentOutline, SquareOutlineFollowsItsBorder) {
    ByteMask m = tessivo::test::emptyMask(40, 40);
    // Pixels 10…29 in each direction, so the outline's corners lie at 10 and 30.
    tessivo::test::fillRect(m, 10, 10, 20, 20);
    const auto outline = outlineOf(m);
    ASSERT_GT(outline.size(), 20);
    const QRectF b = boundsOf(outline);
    // Corner points at the pixel corners 10…30, pulled in slightly by the smoothing.
    EXPECT_NEAR(b.left(), 10, 0.6);
    EXPECT_NEAR(b.right(), 30, 0.6);
    EXPECT_NEAR(b.top(), 10, 0.6);
    EXPECT_NEAR(b.bottom(), 30, 0.6);
    // 80 unit edges, one point kept per 3 units.
    EXPECT_NEAR(outline.size(), 80 / 3, 2);
}

TEST(TraceComponentOutline, RingGivesOnlyTheOuterBoundary) {
    // A disc of radius 30 with the pixels of a radius-15 disc cleared, leaving a ring.
    const ByteMask ring = tessivo::test::fromImage(tessivo::test::discMask(80, 80, 40, 40, 30));
    ByteMask m = ring;
    const ByteMask hole = tessivo::test::fromImage(tessivo::test::discMask(80, 80, 40, 40, 15));
    for (qsizetype i = 0; i < m.pixels.size(); ++i)
        if (uchar(hole.pixels[i]) >= 128) m.pixels[i] = 0;
    const auto outline = outlineOf(m);
    ASSERT_FALSE(outline.isEmpty());
    // The hole's edge lies near 15 from the centre, so any point of it would fail; 27 leaves room
    // for smoothing to pull the outer edge in from 30.
    for (const QPointF& p : outline) EXPECT_GT(distance(p, QPointF(40, 40)), 27);
    const auto contours = subjectContours(m.pixels, m.width, m.height, 4);
    // The hole gives no second contour.
    ASSERT_EQ(contours.size(), 1);
}

TEST(TraceComponentOutline, CornerTouchingPartsShareOneOutline) {
    // Two squares meeting at one corner: one part, and the outline passes the saddle vertex
    // so that it surrounds both squares.
    ByteMask m = tessivo::test::emptyMask(30, 30);
    // The squares cover pixels 5…12 and 13…20 and touch only at the corner between (12,12) and
    // (13,13).
    tessivo::test::fillRect(m, 5, 5, 8, 8);
    tessivo::test::fillRect(m, 13, 13, 8, 8);
    ASSERT_EQ(maskComponents(m.pixels, 30, 30).size(), 1u);
    const QRectF b = boundsOf(outlineOf(m));
    // The bounds reach the far edges of both squares, 5 and 21, so neither square is cut off.
    EXPECT_LT(b.left(), 6);
    EXPECT_GT(b.right(), 20);
    EXPECT_LT(b.top(), 6);
    EXPECT_GT(b.bottom(), 20);
}

TEST(TraceComponentOutline, TinyPartsHaveNoOutline) {
    // A single pixel has 4 corners and is discarded; a 2 × 1 pair has 6 and survives.
    EXPECT_TRUE(outlineOf(maskFromRows({"...", ".#.", "..."})).isEmpty());
    EXPECT_FALSE(outlineOf(maskFromRows({"....", ".##.", "...."})).isEmpty());
    EXPECT_TRUE(subjectContours(maskFromRows({"...", ".#.", "..."}).pixels, 3, 3, 4).isEmpty());
    // A default part has no pixels to trace.
    EXPECT_TRUE(traceComponentOutline(MaskComponent{}, 3, 3, 4).isEmpty());
}

TEST(SubjectContours, OnePerPartWithCentreAndArea) {
    ByteMask m = tessivo::test::emptyMask(120, 60);
    tessivo::test::fillRect(m, 10, 10, 40, 30);  // 1200
    tessivo::test::fillRect(m, 70, 20, 30, 30);  // 900
    const auto contours = subjectContours(m.pixels, 120, 60, 4);
    ASSERT_EQ(contours.size(), 2);
    // Contours come largest first; the centre is the middle of the part's pixel box, (10 + 50) / 2
    // and (10 + 40) / 2 for the first.
    EXPECT_EQ(contours[0].area, 1200);
    EXPECT_EQ(contours[0].center, QPointF(30, 25));
    EXPECT_EQ(contours[1].area, 900);
    EXPECT_EQ(contours[1].center, QPointF(85, 35));
    CancellationToken cancel;
    cancel.cancel();
    EXPECT_TRUE(subjectContours(m.pixels, 120, 60, 4, cancel).isEmpty());
}

TEST(ContourCache, CachesTheUngrownContoursByMaskKey) {
    const QImage mask = tessivo::test::discMask(64, 48, 30, 24, 15);
    // The key is derived from the mask and picks the cache entry.
    const QString key = maskIdentityKey(mask);
    const auto first = cachedSubjectContours(mask, key);
    ASSERT_EQ(first.size(), 1);
    // The second call with the same key gives the same points.
    EXPECT_EQ(cachedSubjectContours(mask, key).first().points, first.first().points);
    // An empty mask is never cached, and gives nothing.
    const QImage empty = tessivo::test::discMask(20, 20, -100, -100, 1);
    EXPECT_TRUE(cachedSubjectContours(empty, maskIdentityKey(empty)).isEmpty());
}

TEST(ResampleClosedPolyline, KeepsVerticesWhereTheSpacingIsReached) {
    const QList<QPointF> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    struct Case {
        double spacing;
        QList<QPointF> expected;
    };
    const Case cases[] = {
        {10, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}},  // the closing point counts too
        {15, {{0, 0}, {10, 10}, {0, 0}}},
        {25, {{0, 0}, {0, 10}}},  // a remainder shorter than the spacing is dropped
        {0, {}},
        {-1, {}},
    };
    // A vertex is kept once the distance walked since the last kept one reaches the spacing: at
    // 25, (10,0) is at 10, (10,10) at 20, (0,10) at 30 and is kept, then the closing edge adds
    // only 10.
    for (const auto& c : cases) EXPECT_EQ(resampleClosedPolyline(square, c.spacing), c.expected) << c.spacing;
    EXPECT_TRUE(resampleClosedPolyline({}, 2).isEmpty());
}

TEST(SmoothClosedPolyline, WeightsNeighboursAndWraps) {
    const QList<QPointF> four{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // Polylines of four points or fewer come back as they are.
    EXPECT_EQ(smoothClosedPolyline(four, 3), four);  // four points or fewer: unchanged
    const QList<QPointF> five{{0, 0}, {10, 0}, {10, 10}, {5, 15}, {0, 10}};
    EXPECT_EQ(smoothClosedPolyline(five, 0), five);
    const auto once = smoothClosedPolyline(five, 1);
    // Each point keeps 0.62 of itself and takes 0.19 from each neighbour, wrapping round: point
    // 0's neighbours are the last point and point 1.
    const QPointF expected0 = QPointF(0, 0) * 0.62 + (QPointF(0, 10) + QPointF(10, 0)) * 0.19;
    EXPECT_NEAR(once[0].x(), expected0.x(), 1e-12);
    EXPECT_NEAR(once[0].y(), expected0.y(), 1e-12);
    const QPointF expected3 = QPointF(5, 15) * 0.62 + (QPointF(10, 10) + QPointF(0, 10)) * 0.19;
    EXPECT_NEAR(once[3].y(), expected3.y(), 1e-12);
}

TEST(GridThin, OnePointPerCellInReadingOrder) {
    const QList<QPointF> points{{21, 1}, {19.5, 0.5}, {0.4, 10.2}, {1, -0.5}, {10.2, 9.6}, {9, 10.8}};
    // Cells (cell 10): (2,0) ← 19.5,0.5 nearer than 21,1; (0,1) ← 0.4,10.2; (0,0) ← 1,-0.5;
    // (1,1) ← 10.2,9.6 nearer than 9,10.8.
    const QList<QPointF> expected{{1, -0.5}, {19.5, 0.5}, {0.4, 10.2}, {10.2, 9.6}};
    EXPECT_EQ(gridThin(points, 10), expected);
    // A cell size of zero gives nothing.
    EXPECT_TRUE(gridThin(points, 0).isEmpty());
}

TEST(RadialEnvelope, KeepsTheFarthestPointPerDirection) {
    QList<QPointF> points;
    // Two concentric circles around (100, 100), of radius 50 and 20, one point per degree each.
    for (int i = 0; i < 360; ++i) {
        const double a = i * M_PI / 180;
        points.append(QPointF(100 + 50 * std::cos(a), 100 + 50 * std::sin(a)));
        points.append(QPointF(100 + 20 * std::cos(a), 100 + 20 * std::sin(a)));  // inner points
    }
    const auto envelope = radialEnvelope(points, QPointF(100, 100), 4);
    ASSERT_GE(envelope.size(), 64);
    ASSERT_LE(envelope.size(), 360);
    // Only the outer circle survives: every kept point is within 1 of radius 50.
    for (const QPointF& p : envelope) EXPECT_NEAR(distance(p, QPointF(100, 100)), 50, 1.0);
    // Degenerate inputs: too few points unchanged; all points at the centre fall back to gridThin.
    const QList<QPointF> two{{1, 1}, {2, 2}};
    EXPECT_EQ(radialEnvelope(two, QPointF(0, 0), 4), two);
    const QList<QPointF> centre{{5, 5}, {5, 5}, {5, 5}};
    // Three identical points collapse to one.
    EXPECT_EQ(radialEnvelope(centre, QPointF(5, 5), 4), QList<QPointF>{QPointF(5, 5)});
}

TEST(ContourNormals, PointAwayFromTheSubject) {
    const ByteMask disc = tessivo::test::fromImage(tessivo::test::discMask(100, 100, 50, 50, 30));
    const auto contours = subjectContours(disc.pixels, 100, 100, 4);
    ASSERT_EQ(contours.size(), 1);
    // One sample per contour point, each with a unit normal.
    const auto samples = contourSamples(contours[0], disc.pixels, 100, 100, 10);
    ASSERT_EQ(samples.size(), contours[0].points.size());
    for (const auto& s : samples) {
        const QPointF radial = (s.point - QPointF(50, 50)) / distance(s.point, QPointF(50, 50));
        // A dot product above 0.8 keeps each normal within about 37 degrees of the outward radial
        // direction.
        EXPECT_GT(QPointF::dotProduct(radial, s.normal), 0.8);
        EXPECT_NEAR(std::hypot(s.normal.x(), s.normal.y()), 1, 1e-9);
    }
    // Gradient normal of an edge pixel points out; a flat pixel points away from the centre.
    const QPointF edge = gradientNormal(disc.pixels, 100, 100, 79, 50, QPointF(50, 50));
    EXPECT_GT(edge.x(), 0.9);
    // Pixel (50, 20) lies straight above the centre, so pointing away from the centre means
    // negative y.
    const QPointF flat = gradientNormal(disc.pixels, 100, 100, 50, 20, QPointF(50, 50));
    EXPECT_LT(flat.y(), -0.9);
}
