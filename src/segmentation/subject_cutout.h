#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Cut-outs of a subject: the photo (optionally filtered) kept where the subject's mask is set and
// transparent elsewhere, and the cropped, size-limited cut-out that thumbnails and the user's own
// stickers are made from.
#include "document/types.h"

#include <QImage>
#include <QRectF>
#include <optional>

namespace tessivo {

// The image with `filter` and `adjustments` applied, kept where `mask` is white and fully transparent
// where it is black (soft mask values give partial alpha). The mask is stretched over the whole image
// when their sizes differ. The result is Format_ARGB32_Premultiplied at the filtered image's scale;
// null when the image or the mask is null or unreadable. Safe on any thread.
QImage subjectCutout(const QImage& image, PhotoFilter filter, const PhotoAdjustments& adjustments, const QImage& mask);

// The unfiltered cut-out cropped around the subject: the rectangle is the mask's foreground bounds when
// `useMaskBounds` is set, else `rect` (normalised, origin top left). It is grown on each side by 14 % of
// its size (at least 0.035 of the image), clipped to the image and cropped at whole pixels (at least
// 1 × 1); the crop has scale 1 and at most 1024 pixels on its longer side. None when the cut-out fails
// or the rectangle has no positive size.
std::optional<QImage> subjectCrop(const QImage& image, const QImage& mask, const QRectF& rect, bool useMaskBounds);

}  // namespace tessivo
