#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The AVX2 row kernel of the single-table colour pass and the run-time check for AVX2; the colour
// pass picks it when available.
#include <cstdint>

namespace tessivo::engine {

class ColorTable;

// Whether this processor runs the AVX2 kernels.
bool hasAvx2();

// One row of the single-table pass, sixteen pixels at a time; pixels in exact cells are recomputed
// directly. Pixels are Format_RGB32/ARGB32 words; alpha is kept. offsetCodes serve the last few
// pixels of the row (per channel: cell offset × stride << 8 | weight, by 8-bit level).
void tableRowAvx2(const uint32_t* in, uint32_t* out, int count, const ColorTable& table, const int32_t* const offsetCodes[3]);

// The same followed by a vignette: each pixel's clamped value × factors[x] / 4096 before rounding.
void tableRowDarkenedAvx2(const uint32_t* in, uint32_t* out, int count, const ColorTable& table, const int32_t* const offsetCodes[3],
                          const int32_t* factors);
// A row's vignette multipliers: factors[min((dx2[x] + dy2) × scale, steps)].
void vignetteFactorsAvx2(int count, const float* dx2, float dy2, float scale, const int32_t* factors, int steps, int32_t* out);

// The same from 8-bit pixels to fixed-point values (4 int32 per pixel: b, g, r, unused; kOne = 1;
// not clamped), as the first operation of the general pass.
void tableRowToFixedAvx2(const uint32_t* in, int count, const ColorTable& table, const int32_t* const offsetCodes[3], int32_t* out);

// The same for a row of fixed-point colours (4 int32 per pixel: b, g, r, unused; kOne = 1), as
// the general pass keeps them between operations; inputs are clamped to 0…1.
void tableRowFixedAvx2(const int32_t* in, int count, const ColorTable& table, int32_t* out);
// The same as the general pass's last operation: pixels out, clamped, alpha taken from alphaFrom.
void tableRowFixedToPixelsAvx2(const int32_t* in, int count, const ColorTable& table, const uint32_t* alphaFrom, uint32_t* out);

// The general pass's row helpers for the leading multiple of eight pixels; each returns how many
// pixels it did. unpackRowAvx2: 8-bit pixels to fixed-point (b, g, r, 0). vignetteRowAvx2: each
// pixel's clamped channels × factors[min((dx2[x] + dy2) × scale, steps)] / 4096.
int unpackRowAvx2(const uint32_t* in, int count, int32_t* out);
int vignetteRowAvx2(int32_t* p, int count, const float* dx2, float dy2, float scale, const int32_t* factors, int steps);

}  // namespace tessivo::engine
