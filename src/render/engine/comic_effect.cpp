// SPDX-License-Identifier: GPL-3.0-or-later
// CIComicEffect: the picture drawn like a printed comic — bold flat colour, black ink along the
// edges, and a halftone dot screen in the darker tones.
//
// Scale: every size is relative to the picture, with the halftone cell s = max(4, longer side / 240)
// pixels, so previews and full-size renders look alike.
//   1. Tone plane L = Rec. 601 luma; Lb = L blurred with a Gaussian of sigma 0.35 × s.
//   2. Ink: Sobel gradient magnitude of Lb, normalised by the blur so that a full black-to-white
//      step scores about 1; ink = smoothstep(0.10, 0.26, score): lines where the tone changes.
//   3. Colour: saturation × 1.5 around the luma, contrast × 1.125 around middle grey, +0.04 lift.
//   4. Halftone: a dot lattice of spacing s turned 45°; dot radius (in cells) √(D / π) for the
//      darkness D = 1 − Lb, anti-aliased over one pixel; dots darken the colour to 25 % with a
//      strength smoothstep(0.25, 0.85, D), so light areas stay clean.
//   5. Result = colour × (1 − 0.75 × dot) × (1 − ink).
// This file's row kernels deal in finite, non-negative values; these options let the compiler
// turn their clamps into min/max instructions and vectorise the rows.
#pragma GCC optimize("no-math-errno", "finite-math-only", "no-signed-zeros", "no-trapping-math")

#include "comic_effect.h"

#include "color_math.h"
#include "image_buffers.h"
#include "parallel.h"

#include <opencv2/imgproc.hpp>

namespace tessivo::engine {

namespace {

// Clamping written as comparisons, which the vectoriser turns into min/max instructions.
#define TESSIVO_CLAMP01(v) ((v) < 0.0f ? 0.0f : ((v) > 1.0f ? 1.0f : (v)))

// √x for x ≥ 0 without a library call (so the loop vectorises): the classic reciprocal square
// root estimate refined by two Newton steps (relative error about 5e-6), times x.
__attribute__((always_inline)) inline float rootOf(float x) {
    const float half = 0.5f * x;
    float y = __builtin_bit_cast(float, 0x5f3759dfu - (__builtin_bit_cast(uint32_t, x) >> 1));
    y = y * (1.5f - half * y * y);
    y = y * (1.5f - half * y * y);
    return x * y;
}

struct ComicParameters {
    float edgeNorm = 0, invCell = 0, aa = 0;
};

// Ink and halftone for one row: the multiplier (1 − 0.75 × dot) × (1 − ink) of every pixel.
// Written as plain arithmetic over the row so that the AVX2 clone vectorises it.
TESSIVO_CLONES_FOR_AVX2 void comicFactorsSpan(const uchar* up, const uchar* mid, const uchar* dn, int x0,
                                                                       int x1, int y, const ComicParameters& p, float* factor) {
    for (int x = x0; x < x1; ++x) {
        const int gx = (up[x + 1] + 2 * mid[x + 1] + dn[x + 1]) - (up[x - 1] + 2 * mid[x - 1] + dn[x - 1]);
        const int gy = (dn[x - 1] + 2 * dn[x] + dn[x + 1]) - (up[x - 1] + 2 * up[x] + up[x + 1]);
        const float score = rootOf(float(gx * gx + gy * gy)) * p.edgeNorm;
        const float te0 = (score - 0.10f) * (1.0f / 0.16f);
        const float te = TESSIVO_CLAMP01(te0);
        const float edge = te * te * (3.0f - 2.0f * te);

        const float D = 1.0f - float(mid[x]) * (1.0f / 255.0f);
        const float u = float(x + y) * p.invCell, v = float(x - y) * p.invCell;
        const float du = u - __builtin_floorf(u + 0.5f), dv = v - __builtin_floorf(v + 0.5f);
        const float dist = rootOf(du * du + dv * dv);
        const float radius = rootOf(D * 0.318309886f);
        const float td0 = (radius + p.aa - dist) / (2.0f * p.aa), ts0 = (D - 0.25f) * (1.0f / 0.6f);
        const float td = TESSIVO_CLAMP01(td0), ts = TESSIVO_CLAMP01(ts0);
        const float dot = td * td * (3.0f - 2.0f * td) * (ts * ts * (3.0f - 2.0f * ts));
        factor[x] = (1.0f - edge) * (1.0f - 0.75f * dot);
    }
}

void comicFactors(const uchar* const rows[3], int w, int y, const ComicParameters& p, float* factor) {
    // The first and last columns repeat their neighbours' edge values (replicated border).
    comicFactorsSpan(rows[0], rows[1], rows[2], 1, w - 1, y, p, factor);
    factor[0] = factor[1];
    factor[w - 1] = factor[w - 2];
}

// Bold colour: saturation × 1.5 around the luma, contrast × 1.125, +0.04, times the row's factor.
TESSIVO_CLONES_FOR_AVX2 void comicColours(const uint32_t* in, const float* factor, int w, uint32_t* out) {
    for (int x = 0; x < w; ++x) {
        const uint32_t p = in[x];
        const float r = float((p >> 16) & 0xff) * (1.0f / 255.0f), g = float((p >> 8) & 0xff) * (1.0f / 255.0f),
                    b = float(p & 0xff) * (1.0f / 255.0f);
        const float Y = 0.299f * r + 0.587f * g + 0.114f * b;
        const float k = factor[x];
        const float r0 = ((Y + (r - Y) * 1.5f - 0.5f) * 1.125f + 0.54f) * k;
        const float g0 = ((Y + (g - Y) * 1.5f - 0.5f) * 1.125f + 0.54f) * k;
        const float b0 = ((Y + (b - Y) * 1.5f - 0.5f) * 1.125f + 0.54f) * k;
        const float tr = TESSIVO_CLAMP01(r0), tg = TESSIVO_CLAMP01(g0), tb = TESSIVO_CLAMP01(b0);
        out[x] = (p & 0xff000000u) | (uint32_t(tr * 255.0f + 0.5f) << 16) | (uint32_t(tg * 255.0f + 0.5f) << 8) | uint32_t(tb * 255.0f + 0.5f);
    }
}

// Rec. 601 luma of a row, 8 bits.
TESSIVO_CLONES_FOR_AVX2 void lumaRow(const uint32_t* in, int w, uchar* out) {
    for (int x = 0; x < w; ++x) {
        const uint32_t p = in[x];
        out[x] = uchar((77 * ((p >> 16) & 0xff) + 150 * ((p >> 8) & 0xff) + 29 * (p & 0xff) + 128) >> 8);
    }
}

}  // namespace

QImage renderComicEffect(const QImage& image) {
    const int w = image.width(), h = image.height();
    if (w < 3 || h < 3) return image;
    const float s = std::max(4.0f, std::max(w, h) / 240.0f);
    const float sigma = 0.35f * s;

    // Tone planes are kept per thread between calls (a 12-megapixel pair is 24 MB of fresh pages).
    thread_local cv::Mat threadL, threadLb;
    // Named references: a lambda running on a worker thread would otherwise see that thread's own.
    cv::Mat& L = threadL;
    cv::Mat& Lb = threadLb;
    L.create(h, w, CV_8UC1);
    parallelRows(h, [&](int b, int e) {
        for (int y = b; y < e; ++y) lumaRow(reinterpret_cast<const uint32_t*>(image.constScanLine(y)), w, L.ptr<uchar>(y));
    });
    cv::GaussianBlur(L, Lb, cv::Size(0, 0), sigma, sigma, cv::BORDER_REPLICATE);

    QImage out = newImage(image.size(), image.format());
    if (out.isNull()) return {};
    ComicParameters params;
    // Sobel of a blurred unit step peaks near 8 / (σ √(2π)) × 255.
    params.edgeNorm = sigma * 2.5066f / (8.0f * 255.0f);
    params.invCell = 1.0f / (s * 1.41421356f);
    params.aa = 1.0f / s;
    parallelRows(h, [&](int b, int e) {
        std::vector<float> factor(static_cast<size_t>(w));
        for (int y = b; y < e; ++y) {
            const uchar* rows[3] = {Lb.ptr<uchar>(std::max(0, y - 1)), Lb.ptr<uchar>(y), Lb.ptr<uchar>(std::min(h - 1, y + 1))};
            comicFactors(rows, w, y, params, factor.data());
            comicColours(reinterpret_cast<const uint32_t*>(image.constScanLine(y)), factor.data(), w,
                         reinterpret_cast<uint32_t*>(out.scanLine(y)));
        }
    });
    return out;
}

}  // namespace tessivo::engine
