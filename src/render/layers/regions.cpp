// SPDX-License-Identifier: GPL-3.0-or-later
// The region path: the shape vector fitted to the region's rectangle, then turned about its centre.
#include "regions.h"

#include "shape_vectors.h"

#include <QTransform>
#include <cmath>

namespace tessivo {

QPainterPath regionPath(const QRectF& canvas, const ColorRegion& region) {
    const double w = canvas.width() * region.size.width();
    const double h = canvas.height() * region.size.height();
    const double x = canvas.x() + canvas.width() * region.center.x() - w / 2;
    const double y = canvas.y() + canvas.height() * region.center.y() - h / 2;
    const QRectF rect(x, y, w, h);
    QPainterPath path = shapeVector(region.shape).path(rect);
    const double degrees = region.rotation * 57.29577951308232;
    if (degrees != 0 && std::isfinite(degrees)) {
        const QPointF c = rect.center();
        QTransform t;
        t.translate(c.x(), c.y());
        t.rotate(degrees);
        t.translate(-c.x(), -c.y());
        path = t.map(path);
    }
    return path;
}

}  // namespace tessivo
