#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The film looks and the tone adjustments as chains of filter-engine effects. The composer applies
// them first, before any layer is drawn; the camera's live filter and its thumbnails use the same
// chains.
#include "document/types.h"
#include "render/engine/engine_image.h"

namespace tessivo {

using engine::EngineImage;

// The film look's chain of engine effects appended to `image`; none returns its input.
EngineImage applyFilterChain(PhotoFilter filter, const EngineImage& image);

// True for the looks that leave no colour of the photo (mono, tonal, newspaper): colour keep takes
// its colours from the photo with the adjustments alone, else the kept subject would be as grey
// as the rest.
bool isColourlessLook(PhotoFilter filter);

// The adjustments' stages (exposure, colour controls, vibrance, temperature and tint), each only when
// its value is changed (off neutral by 0.001 or more, the adjustments' one rule), cropped to the input's extent.
EngineImage applyAdjustments(const PhotoAdjustments& adjustments, const EngineImage& image);

// Target neutral of the temperature and tint stage for the warmth and tint sliders:
// (6500 + warmth × 2800, tint × 160).
QPointF temperatureTintTarget(double warmth, double tint);

// Empties the engine's compiled-table cache (part of ImageComposer::releaseCaches).
void releaseFilterEngineCaches();

}  // namespace tessivo
