/*
 * Builds a region's outline as an ellipse sized by the region's relative size, centred on its
 * relative position within the canvas rectangle and turned by its rotation in radians.
 */
#include "regions.h"

#include <QTransform>

namespace tessivo {

QPainterPath regionPath(const QRectF& canvas, const ColorRegion& region) {
    QPainterPath path;
    const QSizeF size(region.size.width() * canvas.width(), region.size.height() * canvas.height());
    path.addEllipse(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size));
    QTransform t;
    t.translate(canvas.x() + region.center.x() * canvas.width(), canvas.y() + region.center.y() * canvas.height());
    t.rotateRadians(region.rotation);
    return t.map(path);
}

}  // namespace tessivo
