#pragma once
#include <QImage>
#include <QRectF>

namespace tessivo {

// Normalised bounds of the mask's foreground pixels (value ≥ 128); (0, 0, 1, 1) when there are none.
QRectF maskBounds(const QImage& mask);

}  // namespace tessivo
