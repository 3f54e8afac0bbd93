/*
 * Placeholder bodies: the subject stroke overlay is always a null image, and the region stroke
 * draws nothing on the painter.
 */
#include "outlines.h"

namespace tessivo {

QImage renderSubjectStrokeOverlay(const QImage&, EditorStrokeStyle, double, const CancellationToken&) { return {}; }

void drawRegionStroke(const QPainterPath&, EditorStrokeStyle, QPainter&, double, double, double) {}

}  // namespace tessivo
