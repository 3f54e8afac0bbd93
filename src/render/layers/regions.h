#pragma once
#include "document/types.h"

#include <QPainterPath>
#include <QRectF>

namespace tessivo {

// The region's shape outline in canvas coordinates (canvas rectangle C): the shape fitted into
// the region's rectangle keeping its aspect ratio, rotated about the rectangle's centre.
QPainterPath regionPath(const QRectF& canvas, const ColorRegion& region);

}  // namespace tessivo
