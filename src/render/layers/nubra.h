#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The Nubra styles: artwork that fills the subject's box and shows through the subject mask (grown
// by one pixel for the blend). The composer blends the style image over the photo when a style is
// chosen.
#include "document/enums.h"

#include <QImage>

namespace tessivo {

// The artwork resource a style draws: style3 draws "Nubra_style4" and style4 draws "Nubra_style3";
// empty for none.
QString nubraArtworkName(NubraStyle style);

// The style's artwork, upright and ready to draw (cached, 4 entries); null for none or a missing resource.
QImage nubraArtwork(NubraStyle style);

// The style's artwork filling a W × H canvas for the subject mask; null when none.
QImage nubraStyleImage(NubraStyle style, const QImage& subjectMask, int width, int height);
// The same with the artwork given: an opaque white W × H canvas with the artwork aspect-filled and
// centred on the mask's bounds, widened to the soft edge and the growth of grownMask. Null when the artwork is null, W or H is not positive or the bounds are empty.
QImage nubraStyleImage(const QImage& artwork, const QImage& subjectMask, int width, int height);

// The subject mask grown for the style blend: every zero pixel inside the border that touches a
// non-zero pixel (8 neighbours) becomes 255. Cached by mask identity (12 entries).
QImage grownMask(const QImage& mask);

}  // namespace tessivo
