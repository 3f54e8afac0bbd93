#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Colour regions as paths: a region's shape fitted into its rectangle and rotated, in canvas
// coordinates. The composer fills these paths for colour keep and the outline code strokes them.
#include "document/types.h"

#include <QPainterPath>
#include <QRectF>

namespace tessivo {

// The region's shape outline in canvas coordinates (canvas rectangle C): the shape fitted into
// the region's rectangle keeping its aspect ratio, rotated about the rectangle's centre.
QPainterPath regionPath(const QRectF& canvas, const ColorRegion& region);

}  // namespace tessivo
