#pragma once
// The AVX2 row kernel of the single-table colour pass and the run-time check for AVX2; the colour
// pass picks it when available.
#include <cstdint>

namespace tessivo::engine {

class ColorTable;

// Whether this processor runs the AVX2 kernels.
bool hasAvx2();

// One row of the single-table pass, eight pixels at a time with AVX2 gathers; pixels in exact
// cells are recomputed directly. Pixels are Format_RGB32/ARGB32 words; alpha is kept.
void tableRowAvx2(const uint32_t* in, uint32_t* out, int count, const ColorTable& table, const int32_t* offsetCodes[3]);

// The same for a row of fixed-point colours (4 int32 per pixel: b, g, r, unused; kOne = 1), as
// the general pass keeps them between operations; inputs are clamped to 0…1.
void tableRowFixedAvx2(const int32_t* in, int count, const ColorTable& table, int32_t* out);

}  // namespace tessivo::engine
