#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Photo frames: the frame artwork, its transparent photo window (detected from the artwork, with a
// fallback table), and putting a photo into the window. Used by the composer for saving and by the
// editor for the paper's layout.
#include "document/enums.h"

#include <QImage>
#include <QRectF>
#include <optional>

namespace tessivo {

// The name of the frame's artwork: "Frame1" … "Frame8" for portrait prints, "Frame1_wide" …
// "Frame8_wide" (the same design on a 4 : 3 card) for landscape prints; empty for none.
QString frameArtworkName(PhotoFrameStyle style, bool landscape = false);

// The frame's artwork, upright; null for none or a missing resource. Cached by name; every cache
// here is emptied by ImageComposer::releaseCaches.
QImage frameImage(PhotoFrameStyle style, bool landscape = false);

// The window rectangle used when detection fails (normalised to the frame image); for none the plain
// paper's. A landscape card keeps the portrait card's margins in card units, so its window follows
// from the portrait one.
QRectF fallbackFrameWindow(PhotoFrameStyle style, bool landscape = false);

// The transparent photo window of a frame image, normalised: the 4-connected region of pixels with
// alpha ≤ 32 around the first such pixel on square rings growing from the centre. None when there is
// no such pixel or the region covers less than 1/20 of the image.
std::optional<QRectF> detectFrameWindow(const QImage& frame);

// The style's window: detected from its artwork (cached by name), else the fallback rectangle.
QRectF frameWindow(PhotoFrameStyle style, bool landscape = false);

// The photo aspect-filled into the window of `frame`, the frame drawn over it. The frame is enlarged so
// the photo keeps its resolution (never beyond 6000 on the longest side, never shrunk); near-white and
// transparent margins of the result are trimmed.
QImage applyFrame(const QImage& image, const QImage& frame, const QRectF& window);

// Longest side of a framed canvas.
inline constexpr double maximumFrameSide = 6000;

}  // namespace tessivo
