#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The render command's colour region options, in the same table form as the decoration options.
#include "render_decoration_options.h"

namespace tessivo::cli {

// Colour-keep region options for the render command:
//   --region SHAPE,CX,CY,W,H[,DEGREES]   adds a region (shape1…shape10, centre and size as
//                                        fractions of the photo, rotation in degrees)
//   --region-stroke STYLE[,WIDTH]        outlines the region added last (WIDTH 0…1, default 0.32)
// Regions are drawn in the order given; the photo turns mono outside them unless a Nubra style is set.
const QList<DecorationOption>& regionOptions();

}  // namespace tessivo::cli
