#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Step, one effect of an EngineImage recipe, and its kinds (colour function, posterize, vignette,
// comic, crop), which decide how the engine applies it.
#include "color_math.h"

#include <QRect>
#include <QString>
#include <functional>

namespace tessivo::engine {

// One effect of an engine image's recipe.
//
// `color` steps are pure per-pixel functions of the colour; consecutive ones are compiled together
// into one 3D table. The other kinds are applied by their own code: posterize exactly (a staircase
// cannot be interpolated), the vignette as a per-position factor fused into the same pass, the comic
// effect as a neighbourhood kernel, crop as a change of extent.
// Applies a per-colour function to a batch, compiled for AVX2 and baseline and picked at run time
// (table builds spend most of their time in loops like this one).
template <typename F>
TESSIVO_CLONES_FOR_AVX2 void eachColor(const F& f, Rgb* c, int n) {
    for (int i = 0; i < n; ++i) c[i] = f(c[i]);
}

// Wraps a per-colour function as a batch function.
template <typename F>
std::function<void(Rgb*, int)> perColor(F f) {
    return [f](Rgb* c, int n) { eachColor(f, c, n); };
}

struct Step {
    enum class Kind { color, posterize, vignette, comic, crop };
    Kind kind = Kind::color;
    QString key;                           // identity of the step and its parameters (table cache key)
    // color: transforms n colours in place (batches let the compiler vectorise the definition).
    std::function<void(Rgb* colors, int n)> color;
    bool linearOutput = false;             // color: the last thing it does is encode linear light
    int levels = 0;                        // posterize
    float intensity = 0, radius = 0;       // vignette: darkening at the rim, radius in pixels
    QRect rect;                            // crop
};

}  // namespace tessivo::engine
