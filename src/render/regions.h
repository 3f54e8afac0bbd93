#pragma once
#include "document/types.h"

#include <QPainterPath>
#include <QRectF>

namespace tessivo {

// The region's shape outline in canvas coordinates (canvas rectangle C).
QPainterPath regionPath(const QRectF& canvas, const ColorRegion& region);

}  // namespace tessivo
