#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The ten region shapes as SVG path data with their view boxes, parsed once per process and fitted
// into any rectangle.
#include "document/enums.h"

#include <QPainterPath>
#include <QRectF>
#include <QString>

namespace tessivo {

// One region shape as SVG path data with its view box (origin always at 0, 0).
struct ShapeVector {
    QRectF viewBox;
    QString pathData;

    // The parsed path in view-box coordinates; each distinct path data is parsed once per process.
    QPainterPath parsedPath() const;

    // The path scaled uniformly by its tight curve bounds and centred in `rect`.
    QPainterPath path(const QRectF& rect) const;
};

ShapeVector shapeVector(SelectiveShape shape);

}  // namespace tessivo
