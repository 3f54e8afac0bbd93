// SPDX-License-Identifier: GPL-3.0-or-later
// The batch loops below handle finite values only; these options let the compiler vectorise the
// transfer functions' selects.
#pragma GCC optimize("no-math-errno", "finite-math-only", "no-signed-zeros", "no-trapping-math")

#include "effects.h"

namespace tessivo::engine {

namespace {
QString num(float v) { return QString::number(double(v), 'g', 7); }

// Exposure over a batch of colours, compiled for AVX2 and baseline (table builds spend most of
// their time here and in the white balance).
TESSIVO_CLONES_FOR_AVX2 void exposeBatch(Rgb* c, int n, float gain) {
    for (int i = 0; i < n; ++i) {
        const Rgb l = srgbToLinear(c[i]);
        c[i] = linearToSrgb(Rgb{l.r * gain, l.g * gain, l.b * gain});
    }
}
}  // namespace

// CIColorControls, on gamma-encoded sRGB values, in this order:
//   saturation: c ← Y + (c − Y) × saturation, Y the Rec. 709 luma of c;
//   brightness: c ← c + brightness (an offset, so black lifts with positive brightness);
//   contrast:   c ← (c − 0.5) × contrast + 0.5 (pivot at middle grey).
Step colorControls(float saturation, float brightness, float contrast) {
    Step s;
    s.key = QStringLiteral("colorControls(%1,%2,%3)").arg(num(saturation), num(brightness), num(contrast));
    s.color = perColor([=](const Rgb& in) TESSIVO_COLOR_INLINE_LAMBDA {
        const float y = luma(in);
        Rgb c{y + (in.r - y) * saturation, y + (in.g - y) * saturation, y + (in.b - y) * saturation};
        c = {c.r + brightness, c.g + brightness, c.b + brightness};
        return Rgb{(c.r - 0.5f) * contrast + 0.5f, (c.g - 0.5f) * contrast + 0.5f, (c.b - 0.5f) * contrast + 0.5f};
    });
    return s;
}

// CIExposureAdjust: in linear light, every channel × 2^ev (like opening the aperture by ev stops),
// then back to sRGB encoding.
Step exposureAdjust(float ev) {
    Step s;
    s.key = QStringLiteral("exposure(%1)").arg(num(ev));
    const float gain = std::exp2(ev);
    s.linearOutput = true;
    s.color = [gain](Rgb* c, int n) { exposeBatch(c, n, gain); };
    return s;
}

// CIVibrance: a saturation change weighted towards muted colours, so that already vivid colours
// (and skin, which is moderately saturated) move less than dull ones. With the chroma
// S = √(((r − g)² + (g − b)² + (b − r)²) / 2) of the encoded channels (1 for a primary, 0 for grey;
// a smooth measure, unlike max − min) and Y the luma:
//   c ← Y + (c − Y) × (1 + amount × (1 − min(S, 1))²).
// Greys stay grey; amount −1 leaves muted colours almost grey.
Step vibrance(float amount) {
    Step s;
    s.key = QStringLiteral("vibrance(%1)").arg(num(amount));
    s.color = perColor([amount](const Rgb& in) TESSIVO_COLOR_INLINE_LAMBDA {
        const float dr = in.r - in.g, dg = in.g - in.b, db = in.b - in.r;
        const float chroma = __builtin_sqrtf((dr * dr + dg * dg + db * db) * 0.5f);
        const float w = 1.0f - (chroma < 1.0f ? chroma : 1.0f);
        const float f = 1.0f + amount * w * w;
        const float y = luma(in);
        return Rgb{y + (in.r - y) * f, y + (in.g - y) * f, y + (in.b - y) * f};
    });
    return s;
}

// CISepiaTone: the colour is replaced by its luminance tinted brown — the classic sepia matrix,
// scaled so that white maps to a warm paper white (1, 0.888, 0.692) — mixed with the input by
// `intensity` (0 = unchanged, 1 = full sepia). Encoded sRGB.
Step sepiaTone(float intensity) {
    Step s;
    s.key = QStringLiteral("sepia(%1)").arg(num(intensity));
    s.color = perColor([intensity](const Rgb& in) TESSIVO_COLOR_INLINE_LAMBDA {
        constexpr float k = 1.0f / 1.351f;
        const Rgb sepia{(0.393f * in.r + 0.769f * in.g + 0.189f * in.b) * k, (0.349f * in.r + 0.686f * in.g + 0.168f * in.b) * k,
                        (0.272f * in.r + 0.534f * in.g + 0.131f * in.b) * k};
        return mix(in, sepia, intensity);
    });
    return s;
}

// CIColorPosterize: each encoded channel clamped to 0…1 and rounded to the nearest of `levels`
// evenly spaced values 0, 1/(levels − 1), …, 1. Applied exactly by the renderer, never through a table.
Step colorPosterize(int levels) {
    Step s;
    s.kind = Step::Kind::posterize;
    s.levels = std::max(2, levels);
    s.key = QStringLiteral("posterize(%1)").arg(s.levels);
    return s;
}

// CIVignette: every channel of an encoded pixel (clamped to 0…1) at distance d from the image centre is multiplied
// by 1 − intensity × smoothstep(0.2, 1.1, d / radius): no change in the middle, a smooth fall-off
// towards the rim. The renderer fuses it into the colour pass.
Step vignette(float intensity, float radius) {
    Step s;
    s.kind = Step::Kind::vignette;
    s.intensity = intensity;
    s.radius = radius;
    s.key = QStringLiteral("vignette(%1,%2)").arg(num(intensity), num(radius));
    return s;
}

Step comicEffect() {
    Step s;
    s.kind = Step::Kind::comic;
    s.key = QStringLiteral("comic");
    return s;
}

Step crop(const QRect& rect) {
    Step s;
    s.kind = Step::Kind::crop;
    s.rect = rect;
    s.key = QStringLiteral("crop(%1,%2,%3,%4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
    return s;
}

}  // namespace tessivo::engine
