#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's fused colour pass: one multi-threaded walk over the pixels that applies a list of
// operations (compiled tables, exact palettes, the vignette) in order. EngineImage::render turns a
// recipe into such a list.
#include "color_table.h"

#include <QImage>

namespace tessivo::engine {

// Exact posterize followed by a run of colour steps: each channel is rounded to one of `levels`
// values, so the run only ever sees levels³ colours, each computed directly.
struct Palette {
    int levels = 0;
    std::vector<int32_t> entries;  // 4 per colour, kOne fixed point (r, g, b, unused), index (qr × levels + qg) × levels + qb
    static std::shared_ptr<const Palette> build(int levels, const std::vector<const Step*>& run);
};

// One operation of a fused colour pass.
struct PassOp {
    enum class Kind { table, palette, vignette };
    Kind kind = Kind::table;
    std::shared_ptr<const ColorTable> table;
    std::shared_ptr<const Palette> palette;
    float intensity = 0, radius = 0;  // vignette
};

// The multiplier of the vignette at distance/radius = d (shared by the pass and its reference).
inline float vignetteFactor(float intensity, float d) { return 1.0f - intensity * smoothstep(0.2f, 1.1f, d); }

// Applies the operations in order to every pixel of src (Format_RGB32 or Format_ARGB32, alpha kept)
// in one multi-threaded pass over memory; dst must have src's size and format.
void runColorPass(const QImage& src, QImage& dst, const std::vector<PassOp>& ops);

}  // namespace tessivo::engine
