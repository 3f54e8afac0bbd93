#pragma once
#include "composition_input.h"

#include <QPainter>

namespace tessivo {

// Lays out and draws the caption of `input` into a canvas of the given size; defaultCenter
// (normalised) is used when the caption has no position.
void drawCaption(QPainter& painter, const EditorCompositionInput& input, QSizeF canvas, QPointF defaultCenter);

// Draws one placed sticker into a canvas of the given size.
void drawSticker(QPainter& painter, const PhotoSticker& sticker, QSizeF canvas);

// Puts the photo into the frame's window; none returns the image unchanged.
QImage applyFrame(const QImage& image, PhotoFrameStyle style);

}  // namespace tessivo
