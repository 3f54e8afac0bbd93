#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The two outline renders: the subject outline in a style as a transparent image over the mask, and
// a region's outline along its path. The composer, the live outline preview and the region overlays
// call these.
#include "core/tasks.h"
#include "document/enums.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace tessivo {

// The subject outline in the given style, as a transparent image the size of the mask; null when
// nothing is drawn (style none, mask smaller than 3 × 3 or empty, cancelled). Results are cached
// by mask identity, style and width.
QImage renderSubjectStrokeOverlay(const QImage& mask, EditorStrokeStyle style, double width,
                                  const CancellationToken& cancel = CancellationToken::none());

// Draws a region outline along `path` into the painter; `width` is the region's width slider
// value and the line width follows the canvas size.
void drawRegionStroke(const QPainterPath& path, EditorStrokeStyle style, QPainter& painter, double width,
                      double canvasWidth, double canvasHeight,
                      const CancellationToken& cancel = CancellationToken::none());

}  // namespace tessivo
