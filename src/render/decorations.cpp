/*
 * Both drawing functions paint nothing, and applyFrame returns the image unchanged for any style.
 */
#include "decorations.h"

namespace tessivo {

void drawCaption(QPainter&, const EditorCompositionInput&, QSizeF, QPointF) {}

void drawSticker(QPainter&, const PhotoSticker&, QSizeF) {}

QImage applyFrame(const QImage& image, PhotoFrameStyle) { return image; }

}  // namespace tessivo
