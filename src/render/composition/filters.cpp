// SPDX-License-Identifier: GPL-3.0-or-later
// One switch case per film look giving its chain of engine effects, and the adjustment stages in
// their fixed order, each added only when its value is off neutral; adding a film look starts here
// (see docs/extending.md).
#include "filters.h"

#include "render/engine/effects.h"

namespace tessivo {

// A null input comes back unchanged before any effect is built, so callers need not test for it;
// each case appends its effects in order, the later effect working on the earlier one's output.
EngineImage applyFilterChain(PhotoFilter filter, const EngineImage& image) {
    using namespace engine;
    if (image.isNull()) return image;
    switch (filter) {
    case PhotoFilter::none: return image;
    case PhotoFilter::ccdDiary:
        // colorControls takes saturation, brightness and contrast in that order, as
        // applyAdjustments passes them, so this look lowers saturation to 0.82, lifts brightness
        // by 0.03 and raises contrast to 1.18.
        return image.applying(colorControls(0.82f, 0.03f, 1.18f)).applying(photoEffect(PhotoEffect::transfer));
    case PhotoFilter::livehouse: {
        const QRect e = image.extent();
        // The radius follows the longest side of the extent, so the vignette covers the same share
        // of the picture at every size: a 4000×3000 extent gives 0.72 × 4000 = 2880.
        const float radius = 0.72f * float(std::max(e.width(), e.height()));
        return image.applying(photoEffect(PhotoEffect::chrome)).applying(vignette(0.55f, radius));
    }
    case PhotoFilter::overexposure:
        return image.applying(exposureAdjust(0.55f)).applying(colorControls(0.78f, 0.0f, 0.94f));
    case PhotoFilter::newspaper: return image.applying(photoEffect(PhotoEffect::noir)).applying(sepiaTone(0.34f));
    case PhotoFilter::polaroid:
        return image.applying(photoEffect(PhotoEffect::instant)).applying(colorControls(0.9f, 0.0f, 1.05f));
    case PhotoFilter::filmLeak:
        return image.applying(photoEffect(PhotoEffect::process)).applying(temperatureAndTint({6500, 0}, {8200, 0}));
    case PhotoFilter::fade: return image.applying(photoEffect(PhotoEffect::fade));
    case PhotoFilter::tonal: return image.applying(photoEffect(PhotoEffect::tonal));
    case PhotoFilter::mono: return image.applying(photoEffect(PhotoEffect::mono));
    case PhotoFilter::comic: return image.applying(comicEffect());
    case PhotoFilter::posterize: return image.applying(colorPosterize(6));
    }
    // Reached only for a value outside the enumerators; the image then passes through unfiltered.
    return image;
}

bool isColourlessLook(PhotoFilter filter) {
    return filter == PhotoFilter::mono || filter == PhotoFilter::tonal || filter == PhotoFilter::newspaper;
}

// Warmth 0.5 and tint −1 give (6500 + 1400, −160) = (7900, −160); both at zero give (6500, 0), the
// same as the source neutral the stage starts from.
QPointF temperatureTintTarget(double warmth, double tint) { return {6500.0 + warmth * 2800.0, tint * 160.0}; }

EngineImage applyAdjustments(const PhotoAdjustments& a, const EngineImage& image) {
    using namespace engine;
    if (image.isNull()) return image;
    const QRect extent = image.extent();
    EngineImage out = image;
    using K = PhotoAdjustmentKind;
    // The stages run in a fixed order, with exposure first, so the colour controls, vibrance and
    // temperature stages all see the exposed values.
    if (a.isChanged(K::exposure)) out = out.applying(exposureAdjust(float(a.exposure)));
    // One stage serves three sliders: when any of them is off neutral, all three current values
    // are passed, and the unchanged ones stay at their neutral values.
    if (a.isChanged(K::brightness) || a.isChanged(K::contrast) || a.isChanged(K::saturation))
        out = out.applying(colorControls(float(a.saturation), float(a.brightness), float(a.contrast)));
    if (a.isChanged(K::vibrance)) out = out.applying(vibrance(float(a.vibrance)));
    if (a.isChanged(K::warmth) || a.isChanged(K::tint))
        out = out.applying(temperatureAndTint({6500, 0}, temperatureTintTarget(a.warmth, a.tint)));
    // Whatever the stages do to the extent, the result is clipped back to the input's rectangle.
    return out.cropped(extent);
}

void releaseFilterEngineCaches() { engine::clearEngineCaches(); }

}  // namespace tessivo
