#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The drawn layers on top of the photo, as the composer uses them: placing and drawing the caption,
// drawing one sticker, and putting the photo into its frame.
#include "caption_layout.h"
#include "render/composition/composition_input.h"
#include "photo_frames.h"
#include "sticker_images.h"

#include <QPainter>

namespace tessivo {

// The caption's text and box in a canvas of the given size, before layout.
struct CaptionPlacement {
    QString text;       // trimmed
    QRectF box;         // canvas points
    double baseSize = 0;
};
// None when the trimmed text is empty or the box is too small to hold anything.
std::optional<CaptionPlacement> placeCaption(const EditorCompositionInput& input, QSizeF canvas, QPointF defaultCenter);

// The caption laid out in a canvas: its placement, fitted size, the rectangle its lines occupy
// (`textRect`, aligned in the box and centred on the box's middle) and the rectangle it is drawn
// into. When the lines would leave the canvas, box and lines are shifted back onto it (each axis
// on which they fit), so a caption that grows or is moved to the edge stays on the photo.
struct CaptionGeometry {
    CaptionPlacement placement;
    CaptionLayout layout;
    QRectF textRect;
    QRectF drawRect;
    QPointF shift;  // how far box and lines were moved to stay on the canvas (canvas points)
};
std::optional<CaptionGeometry> layOutCaption(const EditorCompositionInput& input, QSizeF canvas, QPointF defaultCenter);

// Lays out and draws the caption of `input` into a canvas of the given size; defaultCenter
// (normalised) is used when the caption has no position.
void drawCaption(QPainter& painter, const EditorCompositionInput& input, QSizeF canvas, QPointF defaultCenter);

// Draws one placed sticker into a canvas of the given size.
void drawSticker(QPainter& painter, const PhotoSticker& sticker, QSizeF canvas);

// Puts the photo into the frame's window; none returns the image unchanged.
QImage applyFrame(const QImage& image, PhotoFrameStyle style);

}  // namespace tessivo
