// SPDX-License-Identifier: GPL-3.0-or-later
// The "CIPhotoEffect…" looks. Each is a fixed, smooth colour transform on gamma-encoded sRGB values
// (no clamping inside: values outside 0…1 follow the same formulas, and the final write clamps).
// Y is the Rec. 709 luma of the input; sat(c, k) = Y + (c − Y) × k.
#pragma GCC optimize("no-math-errno", "finite-math-only", "no-signed-zeros", "no-trapping-math")

#include "effects.h"

namespace tessivo::engine {

namespace {

TESSIVO_COLOR_INLINE Rgb saturate(const Rgb& c, float k) {
    const float y = luma(c);
    return {y + (c.r - y) * k, y + (c.g - y) * k, y + (c.b - y) * k};
}
TESSIVO_COLOR_INLINE Rgb curve(const Rgb& c, float strength) {
    return {logisticContrast(c.r, strength), logisticContrast(c.g, strength), logisticContrast(c.b, strength)};
}
TESSIVO_COLOR_INLINE Rgb grey(float v) { return {v, v, v}; }

// Every look, inlined into the batch loop of its own step.
TESSIVO_COLOR_INLINE Rgb effectColor(PhotoEffect effect, const Rgb& in) {
    switch (effect) {
    case PhotoEffect::chrome: {
        // Vintage slide film with exaggerated colour: saturation × 1.35, an S-curve (middle slope
        // ≈ 1.2) for punchier contrast, a faint warm push in the reds.
        Rgb c = curve(saturate(in, 1.35f), 3.0f);
        c.r = c.r * 0.98f + 0.02f;
        return c;
    }
    case PhotoEffect::fade: {
        // Faded print: colour muted to 55 %, blacks lifted to 0.11 and whites lowered to 0.91, a
        // slightly warm paper cast.
        const Rgb c = saturate(in, 0.55f);
        return Rgb{0.115f + 0.80f * c.r, 0.11f + 0.80f * c.g, 0.10f + 0.80f * c.b};
    }
    case PhotoEffect::instant: {
        // Instant film: colour at 80 %, shadows lifted, a warm yellow-red cast (red up, blue down),
        // a gentle S-curve.
        const Rgb c = curve(saturate(in, 0.8f), 1.5f);
        return Rgb{0.07f + 0.93f * c.r, 0.05f + 0.91f * c.g, 0.03f + 0.82f * c.b};
    }
    case PhotoEffect::mono: {
        // Low-contrast black and white: luma compressed into 0.04…0.96.
        return grey(0.04f + 0.92f * luma(in));
    }
    case PhotoEffect::noir: {
        // Black and white with exaggerated contrast: a red-leaning channel mix (darker skies, like a
        // yellow-red filter) through a strong S-curve (middle slope ≈ 1.86).
        const float y = 0.30f * in.r + 0.59f * in.g + 0.11f * in.b;
        return grey(logisticContrast(y, 7.0f));
    }
    case PhotoEffect::process: {
        // Cross-processed film with cool colours: colour at 90 %, red pulled down and green and blue
        // raised (a cyan-green cast, strongest in the shadows), a mild S-curve.
        const Rgb c = curve(saturate(in, 0.9f), 2.0f);
        return Rgb{0.88f * c.r, 0.04f + 0.94f * c.g, 0.07f + 0.93f * c.b};
    }
    case PhotoEffect::tonal: {
        // Black and white with the tones left as they are: the luma itself.
        return grey(luma(in));
    }
    case PhotoEffect::transfer: {
        // Warm transfer print: colour × 1.1, red and green lifted (shadows and mids warm), blue
        // lowered, a moderate S-curve.
        const Rgb c = curve(saturate(in, 1.1f), 2.5f);
        return Rgb{0.06f + 0.96f * c.r, 0.02f + 0.97f * c.g, 0.86f * c.b};
    }
    }
    return in;
}

// A batch function for one look: the look fixed at compile time, so that its loop vectorises.
template <PhotoEffect kEffect>
std::function<void(Rgb*, int)> effectBatch() {
    return perColor([](const Rgb& in) TESSIVO_COLOR_INLINE_LAMBDA { return effectColor(kEffect, in); });
}

}  // namespace

Rgb photoEffectColor(PhotoEffect effect, const Rgb& in) { return effectColor(effect, in); }

Step photoEffect(PhotoEffect effect) {
    static const char* names[] = {"chrome", "fade", "instant", "mono", "noir", "process", "tonal", "transfer"};
    Step s;
    s.key = QStringLiteral("photoEffect(%1)").arg(QLatin1String(names[int(effect)]));
    switch (effect) {
    case PhotoEffect::chrome: s.color = effectBatch<PhotoEffect::chrome>(); break;
    case PhotoEffect::fade: s.color = effectBatch<PhotoEffect::fade>(); break;
    case PhotoEffect::instant: s.color = effectBatch<PhotoEffect::instant>(); break;
    case PhotoEffect::mono: s.color = effectBatch<PhotoEffect::mono>(); break;
    case PhotoEffect::noir: s.color = effectBatch<PhotoEffect::noir>(); break;
    case PhotoEffect::process: s.color = effectBatch<PhotoEffect::process>(); break;
    case PhotoEffect::tonal: s.color = effectBatch<PhotoEffect::tonal>(); break;
    case PhotoEffect::transfer: s.color = effectBatch<PhotoEffect::transfer>(); break;
    }
    return s;
}

}  // namespace tessivo::engine
