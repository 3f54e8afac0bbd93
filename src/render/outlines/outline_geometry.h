#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Path and polyline helpers of the outline styles: flattening, sampling, offsetting, spacing,
// and the fallback glyph shapes.
#include <QList>
#include <QPainterPath>
#include <QPointF>

namespace tessivo {

// Five-pointed star of outer radius size / 2 centred on the origin, first point straight up.
QPainterPath starPath(double size);
// Heart in the size × size square centred on the origin.
QPainterPath heartPath(double size);
// Five petals around a centre disc, centred on the origin.
QPainterPath flowerPath(double size);

// Every point of the path with curves flattened (cubics into 24 steps, quadratics into 16).
QList<QPointF> flattenPath(const QPainterPath& path);
// The path's subpaths as closed polylines (at least 3 points, without a repeated closing point).
QList<QList<QPointF>> flattenSubpaths(const QPainterPath& path);
// The closed polyline with every side longer than `maxStep` split into equal shorter steps.
QList<QPointF> densifyClosedPolyline(const QList<QPointF>& points, double maxStep);
// Points along the path at the given spacing (straight sides are densified first so that they
// get samples too); paths that flatten to fewer than 3 points are sampled on the ellipse
// inscribed in their bounding box.
QList<QPointF> samplePath(const QPainterPath& path, double spacing);
// The closed polygon moved outward (away from `centre`) by `distance`, then smoothed.
QList<QPointF> offsetPolygon(const QList<QPointF>& points, QPointF centre, double distance);
// The points at least `minimumDistance` from each other and from every point in `placed`;
// the accepted points are appended to `placed`.
QList<QPointF> placeSpaced(const QList<QPointF>& points, QList<QPointF>& placed, double minimumDistance);
// A closed path through the smoothed points, with straight segments or cubic curves.
QPainterPath outlinePath(const QList<QPointF>& points, int smoothingPasses, bool curved);

}  // namespace tessivo
