// SPDX-License-Identifier: GPL-3.0-or-later
// The path and polyline helpers of the outline styles: glyph fallback shapes, flattening,
// densifying, sampling along a path, offsetting a polygon, spacing stamps and building a smooth
// outline path.
#include "outline_geometry.h"

#include "render/masks/mask_analysis.h"

#include <QtMath>
#include <algorithm>
#include <cmath>

namespace tessivo {

namespace {

double length(QPointF v) { return std::sqrt(v.x() * v.x() + v.y() * v.y()); }
double squaredDistance(QPointF a, QPointF b) {
    const QPointF d = a - b;
    return d.x() * d.x() + d.y() * d.y();
}

// A cubic Bézier in Bernstein form: t = 0 gives p0 and t = 1 gives p1.
QPointF cubicPoint(QPointF p0, QPointF c1, QPointF c2, QPointF p1, double t) {
    const double u = 1 - t;
    return p0 * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) + p1 * (t * t * t);
}

// Finishing a polyline: a last point within 0.5 of the first goes; fewer than 3 points: none.
void finish(QList<QPointF>& polyline, QList<QList<QPointF>>& out) {
    // 0.25 is 0.5 squared, so a closing point that repeats the start within half a unit is
    // dropped.
    if (polyline.size() > 1 && squaredDistance(polyline.last(), polyline.first()) <= 0.25) polyline.removeLast();
    if (polyline.size() >= 3) out.append(polyline);
    polyline.clear();
}

// Walks the path's elements: move-to, line-to and cubic segments (QPainterPath keeps
// quadratics as cubics and closes a subpath with a line back to its start).
template <typename OnMove, typename OnPoint>
void walkPath(const QPainterPath& path, OnMove onMove, OnPoint onPoint) {
    // Holds the end of the previous element, because a curve element carries only its controls and
    // end point.
    QPointF current;
    const int n = path.elementCount();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            current = e;
            onMove(current);
        } else if (e.isLineTo()) {
            current = e;
            onPoint(current);
        } else if (e.isCurveTo() && i + 2 < n) {
            const QPointF c1 = e, c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
            // k starts at 1 because the start point was already emitted by the previous element,
            // so each cubic adds 24 points.
            for (int k = 1; k <= 24; ++k) onPoint(cubicPoint(current, c1, c2, end, k / 24.0));
            current = end;
            i += 2;
        }
    }
}

}  // namespace

// Ten vertices 36° apart alternate between the outer and inner radius, starting at -90°, which is
// up in y-down coordinates. Size 20 gives outer 10 and inner 4.8.
QPainterPath starPath(double size) {
    QPainterPath path;
    const double outer = size / 2, inner = 0.48 * outer;
    for (int i = 0; i < 10; ++i) {
        const double angle = qDegreesToRadians(-90.0 + 36.0 * i);
        const double r = i % 2 == 0 ? outer : inner;
        const QPointF p(r * std::cos(angle), r * std::sin(angle));
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    path.setFillRule(Qt::WindingFill);
    return path;
}

// Four cubics run from the bottom tip up the left lobe to the top notch at 0.25, then down the
// right lobe; the controls at -0.04 and 1.04 lie just outside the square.
QPainterPath heartPath(double size) {
    // Fractions of the square (0 = left / top, 1 = right / bottom) around the centre.
    auto at = [size](double fx, double fy) { return QPointF((fx - 0.5) * size, (fy - 0.5) * size); };
    QPainterPath path;
    path.moveTo(at(0.5, 0.88));
    path.cubicTo(at(0.18, 0.72), at(-0.04, 0.5), at(0.08, 0.38));
    path.cubicTo(at(0.14, 0.08), at(0.4, 0.08), at(0.5, 0.25));
    path.cubicTo(at(0.6, 0.08), at(0.86, 0.08), at(0.92, 0.38));
    path.cubicTo(at(1.04, 0.5), at(0.82, 0.72), at(0.5, 0.88));
    path.closeSubpath();
    path.setFillRule(Qt::WindingFill);
    return path;
}

QPainterPath flowerPath(double size) {
    QPainterPath path;
    const double petal = 0.24 * size, reach = 0.28 * size;
    for (int i = 0; i < 5; ++i) {
        const double angle = qDegreesToRadians(72.0 * i);
        path.addEllipse(QPointF(reach * std::cos(angle), reach * std::sin(angle)), petal / 2, petal / 2);
    }
    const double centre = 0.84 * petal;
    path.addEllipse(QPointF(0, 0), centre / 2, centre / 2);
    path.setFillRule(Qt::WindingFill);
    return path;
}

// Subpaths are not separated: move-to points are appended like any other point.
QList<QPointF> flattenPath(const QPainterPath& path) {
    QList<QPointF> points;
    auto add = [&](QPointF p) { points.append(p); };
    walkPath(path, add, add);
    return points;
}

// Each move-to closes the polyline built so far through finish, which drops degenerate ones with
// fewer than 3 points.
QList<QList<QPointF>> flattenSubpaths(const QPainterPath& path) {
    QList<QList<QPointF>> out;
    QList<QPointF> polyline;
    walkPath(
        path,
        [&](QPointF p) {
            finish(polyline, out);
            polyline.append(p);
        },
        [&](QPointF p) { polyline.append(p); });
    // The last subpath has no move-to after it, so it is finished here.
    finish(polyline, out);
    return out;
}

QList<QPointF> densifyClosedPolyline(const QList<QPointF>& points, double maxStep) {
    const qsizetype n = points.size();
    // Fewer than 2 points, or a step that is zero, negative or NaN, returns the input unchanged.
    if (n < 2 || !(maxStep > 0)) return points;
    QList<QPointF> out;
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF a = points[i], b = points[(i + 1) % n];
        out.append(a);
        // A side of length 10 with maxStep 4 gives 3 pieces, adding points at 1/3 and 2/3. The
        // modulo makes the last point's side run back to the first.
        const double pieces = std::ceil(length(b - a) / maxStep);
        // One piece or less needs no extra points; NaN fails the test too, and more than 1e5
        // pieces is skipped to bound the output.
        if (!(pieces > 1) || pieces > 1e5) continue;
        for (int k = 1; k < int(pieces); ++k) out.append(a + (b - a) * (k / pieces));
    }
    return out;
}

QList<QPointF> samplePath(const QPainterPath& path, double spacing) {
    QList<QPointF> points = flattenPath(path);
    if (points.size() < 3) {
        const QRectF box = path.boundingRect();
        if (!(box.width() > 0) || !(box.height() > 0) || !(spacing > 0)) return {};
        const double w = box.width(), h = box.height();
        // sqrt((w² + h²) / 8) is the root mean square of the semi-axes, a rough radius. Times 2π
        // it estimates the circumference, sampled every fifth of the spacing (at least 1). A 20 ×
        // 20 box at spacing 10: 62.8 / 2 gives 31, raised to the minimum of 48.
        const double count = std::floor(std::sqrt((w * w + h * h) / 8) * 2 * M_PI / std::max(0.2 * spacing, 1.0));
        const int n = int(std::clamp(count, 48.0, 1.0e6));
        points.clear();
        points.reserve(n);
        for (int i = 0; i < n; ++i) {
            const double a = 2 * M_PI * i / n;
            points.append(box.center() + QPointF(w / 2 * std::cos(a), h / 2 * std::sin(a)));
        }
    } else if (spacing > 0) {
        // Resampling keeps vertices only; a long straight side would otherwise get no samples.
        points = densifyClosedPolyline(points, std::max(spacing / 8, 0.5));
    }
    // The final spacing comes from resampleClosedPolyline, on both the ellipse and the flattened
    // path.
    return resampleClosedPolyline(points, spacing);
}

// Each vertex moves along the normalised sum of the outward perpendiculars of its two sides. A
// perpendicular counts as outward when it points the same way as the vector from `centre` to the
// vertex. Fewer than 3 points or a zero distance return the input unchanged and unsmoothed.
QList<QPointF> offsetPolygon(const QList<QPointF>& points, QPointF centre, double distance) {
    const qsizetype n = points.size();
    if (n < 3 || distance == 0) return points;
    QList<QPointF> moved;
    moved.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF p = points[i];
        QPointF away = p - centre;
        const double al = length(away);
        // A vertex exactly at the centre has no direction, so straight up (negative y) is used.
        away = al > 0 ? away / al : QPointF(0, -1);
        auto outwardPerpendicular = [&](QPointF from, QPointF to) {
            QPointF dir = to - from;
            const double dl = length(dir);
            // Repeated points give a side of near zero length; straight up stands in for its
            // direction.
            dir = dl < 0.001 ? QPointF(0, -1) : dir / dl;
            const QPointF perpendicular(-dir.y(), dir.x());
            return QPointF::dotProduct(perpendicular, away) > 0 ? perpendicular : -perpendicular;
        };
        QPointF normal = outwardPerpendicular(points[(i + n - 1) % n], p) + outwardPerpendicular(p, points[(i + 1) % n]);
        const double nl = length(normal);
        // Opposite perpendiculars, as at a spike, cancel out; the vertex then moves straight up.
        normal = nl < 1e-9 ? QPointF(0, -1) : normal / nl;
        moved.append(p + normal * distance);
    }
    // The offset points go through two passes of smoothClosedPolyline before they are returned.
    return smoothClosedPolyline(moved, 2);
}

// Greedy in input order: a point is kept only when it is at least the minimum distance from the
// points already kept and from `placed`. A minimum that is zero, negative or NaN returns nothing
// and leaves `placed` unchanged.
QList<QPointF> placeSpaced(const QList<QPointF>& points, QList<QPointF>& placed, double minimumDistance) {
    if (!(minimumDistance > 0)) return {};
    const double d2 = minimumDistance * minimumDistance;
    QList<QPointF> accepted;
    for (const QPointF& p : points) {
        auto tooClose = [&](const QPointF& q) { return squaredDistance(p, q) < d2; };
        if (std::any_of(accepted.cbegin(), accepted.cend(), tooClose)) continue;
        if (std::any_of(placed.cbegin(), placed.cend(), tooClose)) continue;
        accepted.append(p);
    }
    // Do not crowd where the loop closes.
    while (accepted.size() > 1 && squaredDistance(accepted.last(), accepted.first()) < d2) accepted.removeLast();
    // Later calls with the same `placed` list then keep clear of these points.
    placed.append(accepted);
    return accepted;
}

// Fewer than 3 points left after smoothing give an empty path.
QPainterPath outlinePath(const QList<QPointF>& points, int smoothingPasses, bool curved) {
    const QList<QPointF> p = smoothClosedPolyline(points, smoothingPasses);
    const qsizetype n = p.size();
    QPainterPath path;
    if (n < 3) return path;
    path.moveTo(p[0]);
    if (!curved) {
        for (qsizetype i = 1; i < n; ++i) path.lineTo(p[i]);
    } else {
        // A uniform Catmull-Rom curve would use a tangent factor of 1/6; 0.82 / 6 makes the curve
        // slightly tighter to the points.
        constexpr double k = 0.82 / 6;
        for (qsizetype i = 0; i < n; ++i) {
            const QPointF& prev = p[(i + n - 1) % n];
            const QPointF& a = p[i];
            const QPointF& b = p[(i + 1) % n];
            const QPointF& next = p[(i + 2) % n];
            // Each segment a → b takes its control points from the neighbouring points, with
            // indices wrapping so the loop stays smooth where it closes.
            path.cubicTo(a + (b - prev) * k, b - (next - a) * k, b);
        }
    }
    // For the straight form this adds the last side back to p[0]; for the curved form the last
    // cubic already ends at p[0].
    path.closeSubpath();
    return path;
}

}  // namespace tessivo
