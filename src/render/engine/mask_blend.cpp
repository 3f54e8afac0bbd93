// SPDX-License-Identifier: GPL-3.0-or-later
// Row loops of the mono curve and the mask blend, run in parallel bands on encoded 8-bit values.
#include "mask_blend.h"

#include "color_pass_avx2.h"
#include "color_table.h"
#include "effects.h"
#include "image_buffers.h"
#include "parallel.h"

#include <array>
#include <immintrin.h>

namespace tessivo::engine {

namespace {

constexpr int kSteps = 4096;

// Luma (Rec. 709 weights) of 8-bit channels as kSteps × 256 fixed point: each weight × kSteps × 256
// / 255, rounded, so that the luma is a plain weighted sum (white gives exactly kSteps); and the
// mono curve over luma in kSteps steps, as 8-bit output.
constexpr int kLumaR = 874, kLumaG = 2942, kLumaB = 296;
static_assert((255 * (kLumaR + kLumaG + kLumaB) + 128) >> 8 == kSteps);

struct MonoTables {
    std::array<int32_t, kSteps + 1> curve;  // 32-bit entries, so that the row loops gather them
};

const MonoTables& monoTables() {
    static const MonoTables t = [] {
        MonoTables m{};
        for (int i = 0; i <= kSteps; ++i) {
            const float y = float(i) / kSteps;
            const Rgb c = photoEffectColor(PhotoEffect::mono, Rgb{y, y, y});
            m.curve[size_t(i)] = int32_t(std::lround(clamp01(c.r) * 255.0f));
        }
        return m;
    }();
    return t;
}

TESSIVO_COLOR_INLINE uint32_t monoPixel(const MonoTables& t, uint32_t p) {
    const int y = (kLumaR * int((p >> 16) & 0xff) + kLumaG * int((p >> 8) & 0xff) + kLumaB * int(p & 0xff) + 128) >> 8;
    const uint32_t v = uint32_t(t.curve[size_t(y)]);
    return (p & 0xff000000u) | (v << 16) | (v << 8) | v;
}

TESSIVO_COLOR_INLINE uint32_t blendPixel(uint32_t fg, uint32_t bg, uint32_t m) {
    // Per channel bg + (fg − bg) × m / 255, rounded (exactly fg when m is 255); two channels at a
    // time in 16-bit lanes.
    const uint32_t im = 255 - m;
    uint32_t rb = ((fg & 0x00ff00ffu) * m + (bg & 0x00ff00ffu) * im + 0x00800080u);
    rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    uint32_t ag = (((fg >> 8) & 0x00ff00ffu) * m + ((bg >> 8) & 0x00ff00ffu) * im + 0x00800080u);
    ag = (ag + ((ag >> 8) & 0x00ff00ffu)) & 0xff00ff00u;
    return rb | ag;
}

// Eight pixels at a time with AVX2: the luma tables and the curve read with gathers, the blend
// in 16-bit lanes with the same rounding as blendPixel. mask null: mono only.
__attribute__((target("avx2"))) inline __m256i blend8(__m256i fg, __m256i bg, __m256i m) {
    const __m256i low = _mm256_set1_epi32(0x00ff00ff), half = _mm256_set1_epi32(0x00800080);
    const __m256i m2 = _mm256_or_si256(m, _mm256_slli_epi32(m, 16));
    const __m256i im2 = _mm256_sub_epi16(low, m2);
    __m256i rb = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(fg, low), m2),
                                                   _mm256_mullo_epi16(_mm256_and_si256(bg, low), im2)), half);
    rb = _mm256_and_si256(_mm256_srli_epi16(_mm256_add_epi16(rb, _mm256_srli_epi16(rb, 8)), 8), low);
    __m256i ag = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(fg, 8), low), m2),
                                                   _mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(bg, 8), low), im2)), half);
    ag = _mm256_andnot_si256(low, _mm256_add_epi16(ag, _mm256_srli_epi16(ag, 8)));
    return _mm256_or_si256(rb, ag);
}

__attribute__((target("avx2"))) int monoBlendRowAvx2(const MonoTables& t, const uint32_t* in, const uchar* mask, int w, uint32_t* out) {
    const __m256i pairs = _mm256_set1_epi32(0x00ff00ff), alphaMask = _mm256_set1_epi32(int(0xff000000u));
    const __m256i half = _mm256_set1_epi32(128), grey = _mm256_set1_epi32(0x010101);
    const __m256i weightsBR = _mm256_set1_epi32(kLumaR << 16 | kLumaB), weightsG = _mm256_set1_epi32(kLumaG);
    int x = 0;
    for (; x + 8 <= w; x += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x));
        // (b, r) and (g, a) as 16-bit pairs, each pair × its weights and summed in 32 bits.
        const __m256i br = _mm256_madd_epi16(_mm256_and_si256(p, pairs), weightsBR);
        const __m256i g = _mm256_madd_epi16(_mm256_and_si256(_mm256_srli_epi32(p, 8), pairs), weightsG);
        const __m256i y = _mm256_srai_epi32(_mm256_add_epi32(_mm256_add_epi32(br, g), half), 8);
        const __m256i v = _mm256_i32gather_epi32(t.curve.data(), y, 4);
        __m256i mono = _mm256_or_si256(_mm256_and_si256(p, alphaMask), _mm256_mullo_epi32(v, grey));
        if (mask) {
            const __m256i m = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mask + x)));
            mono = blend8(p, mono, m);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), mono);
    }
    return x;
}

__attribute__((target("avx2"))) int blendRowAvx2(const uint32_t* f, const uint32_t* g, const uchar* mask, int w, uint32_t* out) {
    int x = 0;
    for (; x + 8 <= w; x += 8) {
        const __m256i m = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mask + x)));
        const __m256i fg = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(f + x));
        const __m256i bg = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(g + x));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), blend8(fg, bg, m));
    }
    return x;
}

// Row loops: the vectorised part where the processor has AVX2, then the rest pixel by pixel.
void monoRow(const MonoTables& t, const uint32_t* in, const uchar* mask, int w, uint32_t* out) {
    int x = hasAvx2() ? monoBlendRowAvx2(t, in, mask, w, out) : 0;
    for (; x < w; ++x) out[x] = mask ? blendPixel(in[x], monoPixel(t, in[x]), mask[x]) : monoPixel(t, in[x]);
}

void blendRow(const uint32_t* f, const uint32_t* g, const uchar* m, int w, uint32_t* out) {
    int x = hasAvx2() ? blendRowAvx2(f, g, m, w, out) : 0;
    for (; x < w; ++x) out[x] = blendPixel(f[x], g[x], m[x]);
}

}  // namespace

QImage renderMono(const QImage& image) {
    QImage out = newImage(image.size(), image.format());
    if (out.isNull()) return {};
    const MonoTables& t = monoTables();
    const int w = image.width();
    parallelRows(image.height(), [&](int b, int e) {
        for (int y = b; y < e; ++y)
            monoRow(t, reinterpret_cast<const uint32_t*>(image.constScanLine(y)), nullptr, w, reinterpret_cast<uint32_t*>(out.scanLine(y)));
    });
    return out;
}

QImage renderMaskBlend(const QImage& mask, const QImage& foreground, const QImage& background) {
    QImage out = newImage(foreground.size(), foreground.format());
    if (out.isNull()) return {};
    const int w = foreground.width();
    parallelRows(foreground.height(), [&](int b, int e) {
        for (int y = b; y < e; ++y)
            blendRow(reinterpret_cast<const uint32_t*>(foreground.constScanLine(y)), reinterpret_cast<const uint32_t*>(background.constScanLine(y)),
                     mask.constScanLine(y), w, reinterpret_cast<uint32_t*>(out.scanLine(y)));
    });
    return out;
}

QImage renderColourKeep(const QImage& mask, const QImage& image) {
    QImage out = newImage(image.size(), image.format());
    if (out.isNull()) return {};
    const MonoTables& t = monoTables();
    const int w = image.width();
    parallelRows(image.height(), [&](int b, int e) {
        for (int y = b; y < e; ++y)
            monoRow(t, reinterpret_cast<const uint32_t*>(image.constScanLine(y)), mask.constScanLine(y), w,
                    reinterpret_cast<uint32_t*>(out.scanLine(y)));
    });
    return out;
}

}  // namespace tessivo::engine
