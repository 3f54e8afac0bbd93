#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The filter engine's colour arithmetic: the Rgb triple, luma, mixing, fast log and exp, and the
// sRGB transfer functions extended beyond 0…1. Everything is inline so that the batch loops of the
// effects and the table builder vectorise.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

// Small colour functions are always inlined, also into the AVX2 clones of batch loops (which do
// not inline ordinary functions compiled for the baseline — std::abs, std::clamp and std::floor
// among them, so the functions below use the compiler's builtins, and branch-free selects, to keep
// those loops vectorisable).
#define TESSIVO_COLOR_INLINE inline __attribute__((always_inline))
// The same for the per-colour lambdas of effects: `[k](const Rgb& in) TESSIVO_COLOR_INLINE_LAMBDA { … }`.
#define TESSIVO_COLOR_INLINE_LAMBDA __attribute__((always_inline))
// Loops compiled twice, for AVX2 and the baseline, the copy picked when the program is loaded. The
// picking runs before a sanitizer's runtime is ready and crashes under it, so sanitizer builds
// compile the baseline copy only (the AVX2 kernels with intrinsics still run there).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TESSIVO_CLONES_FOR_AVX2
#else
#define TESSIVO_CLONES_FOR_AVX2 __attribute__((target_clones("avx2", "default")))
#endif

namespace tessivo::engine {

// Colour values are RGB triples in gamma-encoded sRGB, 0…1, unless a function says otherwise.
// Intermediate values are not clamped between effects (extended range, as the working space of a
// floating-point engine): only the final write to 8 bits clamps.
struct Rgb {
    float r = 0, g = 0, b = 0;
};

// Rec. 709 luma weights on encoded values (the weights colour controls use for saturation).
TESSIVO_COLOR_INLINE float luma(const Rgb& c) { return 0.2125f * c.r + 0.7154f * c.g + 0.0721f * c.b; }

TESSIVO_COLOR_INLINE float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
TESSIVO_COLOR_INLINE Rgb clamp01(const Rgb& c) { return {clamp01(c.r), clamp01(c.g), clamp01(c.b)}; }

TESSIVO_COLOR_INLINE float mix(float a, float b, float t) { return a + (b - a) * t; }
TESSIVO_COLOR_INLINE Rgb mix(const Rgb& a, const Rgb& b, float t) { return {mix(a.r, b.r, t), mix(a.g, b.g, t), mix(a.b, b.b, t)}; }

TESSIVO_COLOR_INLINE float smoothstep(float edge0, float edge1, float x) {
    const float t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

// log2 and exp2 for positive normal floats, relative error below 1e-6: plain arithmetic that the
// compiler vectorises when the table builder evaluates a step over a whole batch of grid points.
TESSIVO_COLOR_INLINE float fastLog2(float x) {
    std::uint32_t bits;
    std::memcpy(&bits, &x, 4);
    const int e0 = int((bits >> 23) & 0xff) - 127;
    bits = (bits & 0x007fffffu) | 0x3f800000u;  // mantissa in [1, 2)
    float m0;
    std::memcpy(&m0, &bits, 4);
    const bool high = m0 > 1.41421356f;  // then m/2 and e + 1: a mantissa in [0.71, 1.41)
    const float m = high ? m0 * 0.5f : m0;
    const float e = float(e0) + (high ? 1.0f : 0.0f);
    const float t = (m - 1.0f) / (m + 1.0f), t2 = t * t;
    // 2/ln 2 × atanh(t) series.
    const float p = t * (2.88539008f + t2 * (0.961796694f + t2 * (0.577078017f + t2 * (0.412198583f + t2 * 0.320598898f))));
    return e + p;
}
TESSIVO_COLOR_INLINE float fastExp2(float x) {
    x = x < -126.0f ? -126.0f : (x > 126.0f ? 126.0f : x);
    const float n = __builtin_floorf(x);
    const float f = (x - n) * 0.693147181f;
    // e^f on [0, ln 2): Taylor to degree 7.
    const float p = 1.0f + f * (1.0f + f * (0.5f + f * (1.0f / 6 + f * (1.0f / 24 + f * (1.0f / 120 + f * (1.0f / 720 + f * (1.0f / 5040)))))));
    const std::uint32_t bits = std::uint32_t(int(n) + 127) << 23;
    float scale;
    std::memcpy(&scale, &bits, 4);
    return p * scale;
}
TESSIVO_COLOR_INLINE float fastPow(float x, float y) {
    const float p = fastExp2(y * fastLog2(x > 1e-30f ? x : 1e-30f));
    return x <= 0.0f ? 0.0f : p;
}

// sRGB transfer functions, extended to all reals: odd symmetry below 0, and beyond ±1 the tangent
// line at 1 (slope 2.4 / 1.055 = 2.2749 one way, its inverse the other), so that over-range values
// of an intermediate result stay proportionate instead of growing like a power.
TESSIVO_COLOR_INLINE float srgbToLinear(float v) {
    const float a = __builtin_fabsf(v);
    const float toe = a / 12.92f, power = fastPow((a + 0.055f) / 1.055f, 2.4f), line = 1.0f + (a - 1.0f) * 2.27488152f;
    return __builtin_copysignf(a <= 0.04045f ? toe : a <= 1.0f ? power : line, v);
}
TESSIVO_COLOR_INLINE float linearToSrgb(float v) {
    const float a = __builtin_fabsf(v);
    const float toe = a * 12.92f, power = 1.055f * fastPow(a, 1.0f / 2.4f) - 0.055f, line = 1.0f + (a - 1.0f) * 0.43958333f;
    return __builtin_copysignf(a <= 0.0031308f ? toe : a <= 1.0f ? power : line, v);
}
TESSIVO_COLOR_INLINE Rgb srgbToLinear(const Rgb& c) { return {srgbToLinear(c.r), srgbToLinear(c.g), srgbToLinear(c.b)}; }
TESSIVO_COLOR_INLINE Rgb linearToSrgb(const Rgb& c) { return {linearToSrgb(c.r), linearToSrgb(c.g), linearToSrgb(c.b)}; }

// A smooth S-shaped tone curve through (0, 0), (0.5, 0.5) and (1, 1) with slope `strength`-dependent
// contrast at the middle: a normalised logistic. strength ≈ 0 is the identity.
TESSIVO_COLOR_INLINE float logisticContrast(float x, float strength) {
    if (strength < 1e-3f) return x;
    // The ends of the logistic over 0…1 are symmetric: s(1) = 1 − s(0).
    const float lo = 1.0f / (1.0f + fastExp2(0.72134752f * strength));
    const float s = 1.0f / (1.0f + fastExp2(-1.44269504f * strength * (x - 0.5f)));
    return (s - lo) / (1.0f - 2.0f * lo);
}

}  // namespace tessivo::engine
