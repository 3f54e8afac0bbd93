// SPDX-License-Identifier: GPL-3.0-or-later
// The colour pass's AVX2 kernels, compiled for AVX2 only in this file and chosen at run time.
// The single-table pass takes sixteen pixels per step: cell positions, the tetrahedron and its
// weights in 16-bit lanes, then per group of four pixels the table corners fetched with plain
// 64-bit loads (each brings one pixel's b, g, r and the cell's exact flag), the weights applied in
// pairs with 16-bit multiply-adds, and the saturating packs clamping to bytes. The general pass's
// kernels work on rows of fixed-point (b, g, r, unused) values.
#include "color_pass_avx2.h"

#include "color_table.h"

#include <QtGlobal>
#include <immintrin.h>

namespace tessivo::engine {

bool hasAvx2() {
    // TESSIVO_ENGINE_BASELINE=1 runs the baseline code (as on processors without AVX2), for tests.
    static const bool available = __builtin_cpu_supports("avx2") && qEnvironmentVariableIntValue("TESSIVO_ENGINE_BASELINE") == 0;
    return available;
}

namespace {

// Positions of sixteen 8-bit levels (16-bit lanes) along the table's axis in 1/128 cells: the grid
// has 4-level cells below 96, then 24 cells over the rest (× 3072 / 159, as a rounded 16-bit
// multiply). cell = q >> 7, weight = q & 127. The top level lands on cell 48 with weight 0: its far
// corners are the padding layer, read with zero weight, and the table flags such cells as it flags
// the cell below them.
__attribute__((target("avx2"))) inline __m256i cellPositions(__m256i v) {
    static_assert(ColorTable::kGrid == 49, "the arithmetic below follows the grid's layout");
    const __m256i fine = _mm256_slli_epi16(v, 5);
    const __m256i above = _mm256_slli_epi16(_mm256_sub_epi16(v, _mm256_set1_epi16(96)), 7);
    const __m256i coarse = _mm256_add_epi16(_mm256_set1_epi16(3072), _mm256_mulhrs_epi16(above, _mm256_set1_epi16(4946)));
    return _mm256_blendv_epi8(fine, coarse, _mm256_cmpgt_epi16(v, _mm256_set1_epi16(95)));
}

// One channel of sixteen pixels (two vectors of eight) as 16-bit lanes, in the order the 16-bit
// unpacks undo: elements 0–3 and 8–11 from `a`, 4–7 and 12–15 from `b`.
__attribute__((target("avx2"))) inline __m256i channel16(__m256i a, __m256i b, int shift) {
    const __m256i m = _mm256_set1_epi32(0xff);
    return _mm256_packus_epi32(_mm256_and_si256(_mm256_srli_epi32(a, shift), m), _mm256_and_si256(_mm256_srli_epi32(b, shift), m));
}

// The low (kHigh false) or high 16-bit unpack.
template <bool kHigh>
__attribute__((target("avx2"))) inline __m256i unpack16(__m256i a, __m256i b) {
    return kHigh ? _mm256_unpackhi_epi16(a, b) : _mm256_unpacklo_epi16(a, b);
}

// Four table entries (64 bits each) at the given indices: plain loads, which the processor runs
// faster than the gather instruction.
__attribute__((target("avx2"))) inline __m256i load4(const long long* entries, __m128i index) {
    const __m128i lo = _mm_insert_epi64(_mm_cvtsi64_si128(entries[_mm_cvtsi128_si32(index)]), entries[_mm_extract_epi32(index, 1)], 1);
    const __m128i hi = _mm_insert_epi64(_mm_cvtsi64_si128(entries[_mm_extract_epi32(index, 2)]), entries[_mm_extract_epi32(index, 3)], 1);
    return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
}

// Positions of eight fixed-point channel values (0…kOne, 32-bit lanes) along the table's axis in
// 1/128 cells, as cellPositions does for 8-bit levels: 24 cells up to 96/255, 24 over the rest.
__attribute__((target("avx2"))) inline __m256i cellPositionsFixed(__m256i v) {
    constexpr float kFineEnd = 96.0f / 255.0f * kOne;
    const __m256 f = _mm256_cvtepi32_ps(v);
    const __m256 fine = _mm256_mul_ps(f, _mm256_set1_ps(3072.0f / kFineEnd));
    const __m256 coarse = _mm256_add_ps(_mm256_set1_ps(3072.0f), _mm256_mul_ps(_mm256_sub_ps(f, _mm256_set1_ps(kFineEnd)),
                                                                               _mm256_set1_ps(3072.0f / (kOne - kFineEnd))));
    return _mm256_cvtps_epi32(_mm256_blendv_ps(fine, coarse, _mm256_cmp_ps(f, _mm256_set1_ps(kFineEnd), _CMP_GT_OQ)));
}

// Sums of one corner pair: (a·wa + b·wb) per channel for the four pixels of one gather, as two
// vectors (pixels 0 and 2 | pixels 1 and 3) of int32 b, g, r, 0.
__attribute__((target("avx2"))) inline void pairSums(__m256i a, __m256i b, __m256i wLo, __m256i wHi, __m256i& lo, __m256i& hi) {
    lo = _mm256_add_epi32(lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), wLo));
    hi = _mm256_add_epi32(hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), wHi));
}

// int32 sums in 1/2^19 → levels, rounded, still in int32 lanes and not clamped: the saturating
// packs that follow clamp them to 0…255 (sums stay within ±8 × 2^19, so × 255 cannot overflow).
__attribute__((target("avx2"))) inline __m256i toLevels(__m256i v) {
    return _mm256_srai_epi32(_mm256_add_epi32(_mm256_mullo_epi32(v, _mm256_set1_epi32(255)), _mm256_set1_epi32(1 << 18)), 19);
}

// int32 sums in 1/2^19 → kOne fixed point, clamped to 0…kOne, × f / 4096 (f at most 4096), then
// rounded to levels: the general pass's table, vignette and packing in one.
__attribute__((target("avx2"))) inline __m256i darkenedLevels(__m256i v, __m256i f) {
    v = _mm256_srai_epi32(_mm256_add_epi32(v, _mm256_set1_epi32(4)), 3);
    v = _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()), _mm256_set1_epi32(kOne));
    v = _mm256_srai_epi32(_mm256_add_epi32(_mm256_mullo_epi32(v, f), _mm256_set1_epi32(2048)), 12);
    return _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(v, _mm256_set1_epi32(255)), _mm256_set1_epi32(kOne / 2)), 16);
}

// One darkened level from an unclamped fixed-point value, as darkenedLevels.
inline uint32_t darkenedLevel(int v, int f) { return uint32_t(((((std::clamp(v, 0, kOne) * f + 2048) >> 12) * 255) + kOne / 2) >> 16); }

// Lanes (bit i: pixel i of sixteen) whose origin corner carries its cell's exact flag in the
// fourth value: those pixels are recomputed directly.
__attribute__((target("avx2"))) inline int exactLanes(const __m256i origins[4]) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i any = _mm256_or_si256(_mm256_or_si256(origins[0], origins[1]), _mm256_or_si256(origins[2], origins[3]));
    if (_mm256_testz_si256(any, _mm256_set1_epi64x(int64_t(0xffff000000000000ull)))) return 0;
    int lanes = 0;
    for (int g = 0; g < 4; ++g)
        lanes |= _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpgt_epi64(_mm256_srli_epi64(origins[g], 48), zero))) << (4 * g);
    return lanes;
}

// A directly computed channel as a level.
inline uint32_t levelOf(float v) { return uint32_t(std::lround(clamp01(v) * 255.0f)); }

// The vignette multipliers of eight pixels: factors[min((dx2[x] + dy2) × scale, steps)].
__attribute__((target("avx2"))) inline __m256i vignetteFactors8(const float* dx2, __m256 dy2, __m256 scale, __m256 steps,
                                                                const int32_t* factors) {
    const __m256 k = _mm256_min_ps(_mm256_mul_ps(_mm256_add_ps(_mm256_loadu_ps(dx2), dy2), scale), steps);
    return _mm256_i32gather_epi32(factors, _mm256_cvttps_epi32(k), 4);
}

// A directly computed colour as the general pass's fixed-point (b, g, r, unused) values.
inline void writeFixed(const Rgb& c, int32_t* d) {
    d[0] = int32_t(std::lround(std::clamp(c.b, -31.0f, 31.0f) * kOne));
    d[1] = int32_t(std::lround(std::clamp(c.g, -31.0f, 31.0f) * kOne));
    d[2] = int32_t(std::lround(std::clamp(c.r, -31.0f, 31.0f) * kOne));
    d[3] = 0;
}

// Cells (16-bit), strides of the tetrahedron's first and last axes, and weights of sixteen pixels.
struct Tetrahedra {
    __m256i cr, cg, cb, sMax, sMin, w0, w1, w2, w3;
};

// The tetrahedra of sixteen pixels from their cell positions (16-bit lanes, in 1/128 cells):
// cells, the strides of the largest and smallest weights' axes, and the four weights.
__attribute__((target("avx2"))) inline Tetrahedra tetrahedraOf(__m256i qr, __m256i qg, __m256i qb) {
    const __m256i sR = _mm256_set1_epi16(ColorTable::kStrideR), sG = _mm256_set1_epi16(ColorTable::kStrideG);
    const __m256i sB = _mm256_set1_epi16(ColorTable::kStrideB);
    const __m256i w128 = _mm256_set1_epi16(128), low7 = _mm256_set1_epi16(127), ones = _mm256_set1_epi32(-1);
    const __m256i fr = _mm256_and_si256(qr, low7), fg = _mm256_and_si256(qg, low7), fb = _mm256_and_si256(qb, low7);
    const __m256i cr = _mm256_srli_epi16(qr, 7), cg = _mm256_srli_epi16(qg, 7), cb = _mm256_srli_epi16(qb, 7);
    const __m256i gGtR = _mm256_cmpgt_epi16(fg, fr), bGtR = _mm256_cmpgt_epi16(fb, fr), bGtG = _mm256_cmpgt_epi16(fb, fg);
    const __m256i rIsMax = _mm256_xor_si256(_mm256_or_si256(gGtR, bGtR), ones);
    const __m256i sMax = _mm256_blendv_epi8(_mm256_blendv_epi8(sG, sB, bGtG), sR, rIsMax);
    const __m256i bIsMin = _mm256_xor_si256(_mm256_or_si256(bGtG, bGtR), ones);
    const __m256i sMin = _mm256_blendv_epi8(_mm256_blendv_epi8(sG, sR, gGtR), sB, bIsMin);
    const __m256i fMax = _mm256_max_epi16(fr, _mm256_max_epi16(fg, fb));
    const __m256i fMin = _mm256_min_epi16(fr, _mm256_min_epi16(fg, fb));
    const __m256i fMid = _mm256_sub_epi16(_mm256_add_epi16(fr, _mm256_add_epi16(fg, fb)), _mm256_add_epi16(fMax, fMin));
    const __m256i w0 = _mm256_sub_epi16(w128, fMax), w1 = _mm256_sub_epi16(fMax, fMid), w2 = _mm256_sub_epi16(fMid, fMin);
    const __m256i w3 = fMin;

    return Tetrahedra{cr, cg, cb, sMax, sMin, w0, w1, w2, w3};
}

// Interpolates the eight pixels of `p` (the low or high halves of the 16-bit lanes of `t`) and
// writes them: as pixels with alpha kept, or (kFixedOut) as unclamped fixed-point (b, g, r, unused)
// values for the general pass; `origins` receives the origin corners of the two four-pixel groups.
// factors (pixels out only; null for none): each pixel's vignette multiplier in 1/4096, applied to
// the clamped fixed-point value before it is rounded to a level, as the general pass does.
template <bool kHigh, bool kFixedOut>
__attribute__((target("avx2"))) inline void interpolate8(const long long* entries, __m256i p, const Tetrahedra& t, void* out,
                                                         __m256i* origins, const int32_t* factors = nullptr) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i rgStrides = _mm256_set1_epi32(ColorTable::kStrideG << 16 | ColorTable::kStrideR);
    const __m256i sAll = _mm256_set1_epi32(ColorTable::kStrideR + ColorTable::kStrideG + ColorTable::kStrideB);
    const __m256i alphaMask = _mm256_set1_epi32(int(0xff000000u));
    // Lane pickers for the weights of pixels (0, 2) and (1, 3) of a four-pixel group.
    const __m256i pick[2][2] = {{_mm256_setr_epi32(0, 0, 0, 0, 2, 2, 2, 2), _mm256_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3)},
                                {_mm256_setr_epi32(4, 4, 4, 4, 6, 6, 6, 6), _mm256_setr_epi32(5, 5, 5, 5, 7, 7, 7, 7)}};
    const __m256i base = _mm256_add_epi32(_mm256_madd_epi16(unpack16<kHigh>(t.cr, t.cg), rgStrides), unpack16<kHigh>(t.cb, zero));
    const __m256i w01 = unpack16<kHigh>(t.w0, t.w1), w23 = unpack16<kHigh>(t.w2, t.w3);  // int16 weight pairs per 32-bit lane
    const __m256i v0 = base, v1 = _mm256_add_epi32(base, unpack16<kHigh>(t.sMax, zero));
    const __m256i v3 = _mm256_add_epi32(base, sAll), v2 = _mm256_sub_epi32(v3, unpack16<kHigh>(t.sMin, zero));
    __m256i bytes[2];
    for (int h = 0; h < 2; ++h) {
        const __m128i i0 = h == 0 ? _mm256_castsi256_si128(v0) : _mm256_extracti128_si256(v0, 1);
        const __m128i i1 = h == 0 ? _mm256_castsi256_si128(v1) : _mm256_extracti128_si256(v1, 1);
        const __m128i i2 = h == 0 ? _mm256_castsi256_si128(v2) : _mm256_extracti128_si256(v2, 1);
        const __m128i i3 = h == 0 ? _mm256_castsi256_si128(v3) : _mm256_extracti128_si256(v3, 1);
        const __m256i a = load4(entries, i0), b = load4(entries, i1), c = load4(entries, i2), d = load4(entries, i3);
        origins[h] = a;
        __m256i lo = zero, hi = zero;
        pairSums(a, b, _mm256_permutevar8x32_epi32(w01, pick[h][0]), _mm256_permutevar8x32_epi32(w01, pick[h][1]), lo, hi);
        pairSums(c, d, _mm256_permutevar8x32_epi32(w23, pick[h][0]), _mm256_permutevar8x32_epi32(w23, pick[h][1]), lo, hi);
        if constexpr (kFixedOut) {
            // 1/2^19 → kOne (2^16), rounded; lo holds the group's 1st and 3rd pixels, hi the 2nd and 4th.
            lo = _mm256_srai_epi32(_mm256_add_epi32(lo, _mm256_set1_epi32(4)), 3);
            hi = _mm256_srai_epi32(_mm256_add_epi32(hi, _mm256_set1_epi32(4)), 3);
            int32_t* g = static_cast<int32_t*>(out) + 16 * h;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(g), _mm256_castsi256_si128(lo));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(g + 4), _mm256_castsi256_si128(hi));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(g + 8), _mm256_extracti128_si256(lo, 1));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(g + 12), _mm256_extracti128_si256(hi, 1));
        } else if (factors) {
            const __m256i f = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(factors));
            bytes[h] = _mm256_packus_epi32(darkenedLevels(lo, _mm256_permutevar8x32_epi32(f, pick[h][0])),
                                           darkenedLevels(hi, _mm256_permutevar8x32_epi32(f, pick[h][1])));
        } else {
            // lo holds pixels 0 and 2, hi pixels 1 and 3 of this group: packing interleaves them back.
            bytes[h] = _mm256_packus_epi32(toLevels(lo), toLevels(hi));
        }
    }
    if constexpr (!kFixedOut) {
        __m256i packed = _mm256_packus_epi16(bytes[0], bytes[1]);
        packed = _mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0));
        packed = _mm256_or_si256(_mm256_andnot_si256(alphaMask, packed), _mm256_and_si256(p, alphaMask));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), packed);
    }
}

}  // namespace

template <bool kFixedOut>
__attribute__((target("avx2"))) void tableRow(const uint32_t* in, void* outRow, int count, const ColorTable& table,
                                              const int32_t* const offsetCodes[3], const int32_t* factors = nullptr) {
    auto* out = static_cast<uint32_t*>(outRow);     // pixels
    auto* fixedOut = static_cast<int32_t*>(outRow);  // or fixed-point values, four per pixel
    const int outStride = kFixedOut ? 4 : 1;        // 32-bit words per pixel
    const auto* entries = reinterpret_cast<const long long*>(table.entries());
    const uint8_t* flags = table.hasExactCells() ? table.exactFlags() : nullptr;
    int x = 0;
    for (; x + 16 <= count; x += 16) {
        const __m256i p[2] = {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x)),
                              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x + 8))};
        // Cells, weights and the tetrahedron of sixteen pixels in 16-bit lanes.
        const __m256i qr = cellPositions(channel16(p[0], p[1], 16)), qg = cellPositions(channel16(p[0], p[1], 8));
        const __m256i qb = cellPositions(channel16(p[0], p[1], 0));
        const Tetrahedra t = tetrahedraOf(qr, qg, qb);
        __m256i origins[4];
        interpolate8<false, kFixedOut>(entries, p[0], t, out + outStride * x, origins, factors ? factors + x : nullptr);
        interpolate8<true, kFixedOut>(entries, p[1], t, out + outStride * (x + 8), origins + 2, factors ? factors + x + 8 : nullptr);
        // The origin corners carry their cell's exact flag in the fourth value: pixels in cells
        // marked exact are recomputed directly.
        if (int lanes = flags ? exactLanes(origins) : 0) {
            while (lanes) {
                const int lane = __builtin_ctz(lanes);
                lanes &= lanes - 1;
                const uint32_t px = in[x + lane];
                const Rgb c = table.direct(Rgb{((px >> 16) & 0xff) / 255.0f, ((px >> 8) & 0xff) / 255.0f, (px & 0xff) / 255.0f});
                if constexpr (kFixedOut) {
                    writeFixed(c, fixedOut + 4 * (x + lane));
                } else if (factors) {
                    int32_t d[4];
                    writeFixed(c, d);
                    const int f = factors[x + lane];
                    out[x + lane] = (px & 0xff000000u) | darkenedLevel(d[2], f) << 16 | darkenedLevel(d[1], f) << 8 | darkenedLevel(d[0], f);
                } else {
                    out[x + lane] = (px & 0xff000000u) | levelOf(c.r) << 16 | levelOf(c.g) << 8 | levelOf(c.b);
                }
            }
        }
    }
    for (; x < count; ++x) {
        const uint32_t p = in[x];
        const int cr = offsetCodes[0][(p >> 16) & 0xff], cg = offsetCodes[1][(p >> 8) & 0xff], cb = offsetCodes[2][p & 0xff];
        // Rebuild cell codes for the scalar lookup: the offsets are cell × stride.
        const int codeR = ((cr >> 8) / ColorTable::kStrideR) << ColorTable::kCodeBits | (cr & 0xff);
        const int codeG = ((cg >> 8) / ColorTable::kStrideG) << ColorTable::kCodeBits | (cg & 0xff);
        const int codeB = (cb >> 8) << ColorTable::kCodeBits | (cb & 0xff);
        int r, g, b;
        if (table.hasExactCells() && table.isExactCell(codeR, codeG, codeB)) {
            const Rgb c = table.direct(Rgb{((p >> 16) & 0xff) / 255.0f, ((p >> 8) & 0xff) / 255.0f, (p & 0xff) / 255.0f});
            if constexpr (kFixedOut) {
                writeFixed(c, fixedOut + 4 * x);
                continue;
            }
            if (factors) {
                int32_t d[4];
                writeFixed(c, d);
                r = d[2], g = d[1], b = d[0];
            } else {
                r = int(std::lround(clamp01(c.r) * kOne)), g = int(std::lround(clamp01(c.g) * kOne)), b = int(std::lround(clamp01(c.b) * kOne));
            }
        } else {
            table.lookup(codeR, codeG, codeB, r, g, b);
        }
        if constexpr (kFixedOut) {
            int32_t* d = fixedOut + 4 * x;
            d[0] = b, d[1] = g, d[2] = r, d[3] = 0;
            continue;
        }
        if (factors) {
            const int f = factors[x];
            out[x] = (p & 0xff000000u) | darkenedLevel(r, f) << 16 | darkenedLevel(g, f) << 8 | darkenedLevel(b, f);
            continue;
        }
        const uint32_t rb = uint32_t((int64_t(std::clamp(r, 0, kOne)) * 255 + kOne / 2) >> 16);
        const uint32_t gb = uint32_t((int64_t(std::clamp(g, 0, kOne)) * 255 + kOne / 2) >> 16);
        const uint32_t bb = uint32_t((int64_t(std::clamp(b, 0, kOne)) * 255 + kOne / 2) >> 16);
        out[x] = (p & 0xff000000u) | rb << 16 | gb << 8 | bb;
    }
}

void tableRowAvx2(const uint32_t* in, uint32_t* out, int count, const ColorTable& table, const int32_t* const offsetCodes[3]) {
    tableRow<false>(in, out, count, table, offsetCodes);
}

void tableRowDarkenedAvx2(const uint32_t* in, uint32_t* out, int count, const ColorTable& table, const int32_t* const offsetCodes[3],
                          const int32_t* factors) {
    tableRow<false>(in, out, count, table, offsetCodes, factors);
}

__attribute__((target("avx2"))) void vignetteFactorsAvx2(int count, const float* dx2, float dy2, float scale, const int32_t* factors, int steps, int32_t* out) {
    const __m256 top = _mm256_set1_ps(float(steps)), vdy2 = _mm256_set1_ps(dy2), vscale = _mm256_set1_ps(scale);
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), vignetteFactors8(dx2 + x, vdy2, vscale, top, factors));
    }
    for (; x < count; ++x) {
        float k = (dx2[x] + dy2) * scale;
        out[x] = factors[int(k < float(steps) ? k : float(steps))];
    }
}

void tableRowToFixedAvx2(const uint32_t* in, int count, const ColorTable& table, const int32_t* const offsetCodes[3], int32_t* out) {
    tableRow<true>(in, out, count, table, offsetCodes);
}

template <bool kPixelsOut>
__attribute__((target("avx2"))) void tableRowFixed(const int32_t* in, int count, const ColorTable& table, void* outRow,
                                                   const uint32_t* alphaFrom) {
    auto* out = static_cast<int32_t*>(outRow);       // fixed-point values, four per pixel
    auto* pixels = static_cast<uint32_t*>(outRow);   // or pixels
    const auto* entries = reinterpret_cast<const long long*>(table.entries());
    const uint8_t* flags = table.hasExactCells() ? table.exactFlags() : nullptr;
    const __m256i zero = _mm256_setzero_si256(), one = _mm256_set1_epi32(kOne);
    // The transposed loads below leave pixels in the order 0, 2, 4, 6, 1, 3, 5, 7: this restores it.
    const __m256i natural = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int x = 0;
    for (; x + 16 <= count; x += 16) {
        // Cell positions of each channel, eight pixels at a time in 32-bit lanes, then sixteen in
        // 16-bit lanes in the order channel16 gives.
        __m256i q32[2][3];
        for (int k = 0; k < 2; ++k) {
            const int32_t* row = in + 4 * (x + 8 * k);
            const __m256i q0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row));
            const __m256i q1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 8));
            const __m256i q2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 16));
            const __m256i q3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 24));
            const __m256i t0 = _mm256_unpacklo_epi32(q0, q1), t1 = _mm256_unpackhi_epi32(q0, q1);
            const __m256i t2 = _mm256_unpacklo_epi32(q2, q3), t3 = _mm256_unpackhi_epi32(q2, q3);
            const __m256i planes[3] = {_mm256_unpacklo_epi64(t0, t2), _mm256_unpackhi_epi64(t0, t2), _mm256_unpacklo_epi64(t1, t3)};
            for (int ch = 0; ch < 3; ++ch) {
                const __m256i v = _mm256_min_epi32(_mm256_max_epi32(_mm256_permutevar8x32_epi32(planes[ch], natural), zero), one);
                q32[k][ch] = cellPositionsFixed(v);
            }
        }
        const Tetrahedra t = tetrahedraOf(_mm256_packus_epi32(q32[0][2], q32[1][2]), _mm256_packus_epi32(q32[0][1], q32[1][1]),
                                          _mm256_packus_epi32(q32[0][0], q32[1][0]));
        __m256i origins[4];
        if constexpr (kPixelsOut) {
            interpolate8<false, false>(entries, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(alphaFrom + x)), t, pixels + x, origins);
            interpolate8<true, false>(entries, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(alphaFrom + x + 8)), t, pixels + x + 8,
                                      origins + 2);
        } else {
            interpolate8<false, true>(entries, zero, t, out + 4 * x, origins);
            interpolate8<true, true>(entries, zero, t, out + 4 * (x + 8), origins + 2);
        }
        // Pixels in cells marked exact are recomputed directly.
        if (int lanes = flags ? exactLanes(origins) : 0) {
            while (lanes) {
                const int lane = __builtin_ctz(lanes);
                lanes &= lanes - 1;
                const int32_t* q = in + 4 * (x + lane);
                const float b = float(std::clamp(q[0], 0, kOne)) / kOne, g = float(std::clamp(q[1], 0, kOne)) / kOne,
                            r = float(std::clamp(q[2], 0, kOne)) / kOne;
                const Rgb c = table.direct(Rgb{r, g, b});
                if constexpr (kPixelsOut) {
                    pixels[x + lane] = (alphaFrom[x + lane] & 0xff000000u) | levelOf(c.r) << 16 | levelOf(c.g) << 8 | levelOf(c.b);
                } else {
                    writeFixed(c, out + 4 * (x + lane));
                }
            }
        }
    }
    for (; x < count; ++x) {
        const int32_t* q = in + 4 * x;
        int32_t fixedValues[4];
        int32_t* d = kPixelsOut ? fixedValues : out + 4 * x;
        const int cb = ColorTable::codeOf(q[0]), cg = ColorTable::codeOf(q[1]), cr = ColorTable::codeOf(q[2]);
        if (table.hasExactCells() && table.isExactCell(cr, cg, cb)) {
            const Rgb c = table.direct(Rgb{float(std::clamp(q[2], 0, kOne)) / kOne, float(std::clamp(q[1], 0, kOne)) / kOne,
                                           float(std::clamp(q[0], 0, kOne)) / kOne});
            writeFixed(c, d);
        } else {
            table.lookup(cr, cg, cb, d[2], d[1], d[0]);
            d[3] = 0;
        }
        if constexpr (kPixelsOut) {
            auto byte = [](int32_t v) { return uint32_t((std::clamp(v, 0, kOne) * 255 + kOne / 2) >> 16); };
            pixels[x] = (alphaFrom[x] & 0xff000000u) | byte(d[2]) << 16 | byte(d[1]) << 8 | byte(d[0]);
        }
    }
}

void tableRowFixedAvx2(const int32_t* in, int count, const ColorTable& table, int32_t* out) {
    tableRowFixed<false>(in, count, table, out, nullptr);
}

void tableRowFixedToPixelsAvx2(const int32_t* in, int count, const ColorTable& table, const uint32_t* alphaFrom, uint32_t* out) {
    tableRowFixed<true>(in, count, table, out, alphaFrom);
}

// 8-bit levels to kOne fixed point: round(v × kOne / 255) = 257 v + (v ≥ 128), exactly.
__attribute__((target("avx2"))) inline __m256i levelsToFixed(__m256i v) {
    return _mm256_sub_epi32(_mm256_mullo_epi32(v, _mm256_set1_epi32(257)), _mm256_cmpgt_epi32(v, _mm256_set1_epi32(127)));
}

__attribute__((target("avx2"))) int unpackRowAvx2(const uint32_t* in, int count, int32_t* out) {
    const __m256i byteMask = _mm256_set1_epi32(0xff), zero = _mm256_setzero_si256();
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x));
        const __m256i b = levelsToFixed(_mm256_and_si256(p, byteMask));
        const __m256i g = levelsToFixed(_mm256_and_si256(_mm256_srli_epi32(p, 8), byteMask));
        const __m256i r = levelsToFixed(_mm256_and_si256(_mm256_srli_epi32(p, 16), byteMask));
        const __m256i bgLo = _mm256_unpacklo_epi32(b, g), bgHi = _mm256_unpackhi_epi32(b, g);  // pixels 0 1 | 4 5, 2 3 | 6 7
        const __m256i rzLo = _mm256_unpacklo_epi32(r, zero), rzHi = _mm256_unpackhi_epi32(r, zero);
        const __m256i p04 = _mm256_unpacklo_epi64(bgLo, rzLo), p15 = _mm256_unpackhi_epi64(bgLo, rzLo);
        const __m256i p26 = _mm256_unpacklo_epi64(bgHi, rzHi), p37 = _mm256_unpackhi_epi64(bgHi, rzHi);
        int32_t* o = out + 4 * x;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), _mm256_permute2x128_si256(p04, p15, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + 8), _mm256_permute2x128_si256(p26, p37, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + 16), _mm256_permute2x128_si256(p04, p15, 0x31));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + 24), _mm256_permute2x128_si256(p26, p37, 0x31));
    }
    return x;
}

__attribute__((target("avx2"))) int vignetteRowAvx2(int32_t* p, int count, const float* dx2, float dy2, float scale, const int32_t* factors,
                                                    int steps) {
    const __m256i zero = _mm256_setzero_si256(), one = _mm256_set1_epi32(kOne), round = _mm256_set1_epi32(2048);
    const __m256 top = _mm256_set1_ps(float(steps)), vdy2 = _mm256_set1_ps(dy2), vscale = _mm256_set1_ps(scale);
    const __m256i spread[4] = {_mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1), _mm256_setr_epi32(2, 2, 2, 2, 3, 3, 3, 3),
                               _mm256_setr_epi32(4, 4, 4, 4, 5, 5, 5, 5), _mm256_setr_epi32(6, 6, 6, 6, 7, 7, 7, 7)};
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        const __m256i f = vignetteFactors8(dx2 + x, vdy2, vscale, top, factors);  // at most 4096: v × f < 2^29
        for (int i = 0; i < 4; ++i) {
            auto* q = reinterpret_cast<__m256i*>(p + 4 * x + 8 * i);
            const __m256i v = _mm256_min_epi32(_mm256_max_epi32(_mm256_loadu_si256(q), zero), one);
            _mm256_storeu_si256(q, _mm256_srai_epi32(_mm256_add_epi32(_mm256_mullo_epi32(v, _mm256_permutevar8x32_epi32(f, spread[i])), round), 12));
        }
    }
    return x;
}

}  // namespace tessivo::engine
