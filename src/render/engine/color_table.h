#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// ColorTable, a run of colour steps compiled into a 3D lookup table read with tetrahedral
// interpolation, with the cells interpolation cannot follow marked for direct computation. The
// fused colour pass reads these tables; EngineImage caches them by recipe.
#include "step.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tessivo::engine {

// Fixed-point colour values inside a pass: 0…1 is 0…kOne.
constexpr int kOne = 1 << 16;
// Resolution of the cell-code lookup (channel values are looked up in 1/4096 steps).
constexpr int kCodeSteps = 4096;

// A run of colour steps compiled into a 3D lookup table over the encoded RGB cube, read with
// tetrahedral interpolation.
//
// Grid: 49 points per axis (plus one padding layer), spaced finer in the darker part — 24 cells of
// 4 levels over the first 96 levels, where exposure and white balance bend most (the sRGB toe, and
// a dark channel mixed with brighter ones), 24 cells of 6.6 levels over the rest. 1 MB per table.
// Entries hold the unclamped chain output (1/4096 steps, range ±8), so clamping happens only at
// the final write, as in a float pipeline. Entries are gamma-encoded values even when the chain's
// last step works in linear light (exposure, white balance): storing linear light and encoding
// after interpolation was measured and lost on photos (better near black, worse near white); the
// code keeps that path behind a switch in color_table.cpp. The grid's last plane has a padding
// layer beyond it, so that the top level can be read as its own cell with weight 0.
// Cells where interpolation still strays from the chain by more than the tolerance (found at build
// time by probing every cell's centre) are computed directly for each pixel instead.
class ColorTable {
public:
    static constexpr int kGrid = 49;
    static constexpr int kDim = kGrid + 1;
    static constexpr int kCodeBits = 8;  // cell code = cell << 8 | weight, the weight 0…128 in the cell
    static constexpr int kStrideR = kDim * kDim, kStrideG = kDim, kStrideB = 1;

    // Grid point k as a channel value 0…1.
    static float gridValue(int k);
    // Cell codes of channel values in 1/kCodeSteps steps (kCodeSteps + 1 entries).
    static const uint16_t* cellCodes();
    static inline int codeOf(int fixedValue) { return cellCodes()[std::clamp(fixedValue, 0, kOne) >> 4]; }

    // final: the table's output is written out (may then be stored in linear light).
    // tolerance: largest interpolation error, in 8-bit levels, before a cell is computed directly.
    static std::shared_ptr<const ColorTable> build(const std::vector<const Step*>& steps, bool final, float tolerance);

    // Interpolated output (kOne fixed point; linear light when outputIsLinear()).
    inline void lookup(int codeR, int codeG, int codeB, int& outR, int& outG, int& outB) const;
    bool outputIsLinear() const { return linear_; }
    const int16_t* entries() const { return entries_.data(); }
    // One byte per cell, indexed like the entries (cell origin's entry index); 4 bytes of slack.
    const uint8_t* exactFlags() const { return exact_.data(); }

    inline bool isExactCell(int codeR, int codeG, int codeB) const {
        return exact_[size_t(((codeR >> kCodeBits) * kDim + (codeG >> kCodeBits)) * kDim + (codeB >> kCodeBits))] != 0;
    }
    bool hasExactCells() const { return exactCount_ > 0; }
    int exactCellCount() const { return exactCount_; }
    // The chain computed directly (channel values 0…1 in, unclamped encoded values out).
    Rgb direct(Rgb c) const;

private:
    // 4 per grid point in the byte order of a Format_RGB32 pixel: b, g, r, then the exact flag of
    // the cell whose origin this point is; colours in 1/4096 steps, range ±8.
    std::vector<int16_t> entries_;
    std::vector<uint8_t> exact_;    // one flag per cell (kDim³, padding included)
    int exactCount_ = 0;
    bool linear_ = false;
    std::vector<Step> steps_;  // the chain, for exact cells
};

// The colour steps applied directly to one colour (the reference a table is measured against).
Rgb applyColorSteps(const std::vector<const Step*>& steps, Rgb c);

// 8-bit encoded value of a linear-light value in kOne fixed point (clamped to 0…1).
uint8_t encodeLinearToByte(int linearFixed);

inline void ColorTable::lookup(int r, int g, int b, int& outR, int& outG, int& outB) const {
    // Tetrahedral interpolation without branches (photo noise makes the six cases unpredictable):
    // walk from the cell's origin along the axis of the largest weight, then the middle one, to the
    // far corner. Ties pick distinct axes for largest and smallest.
    const int fr = r & 255, fg = g & 255, fb = b & 255;
    const int base = (r >> kCodeBits) * kStrideR + (g >> kCodeBits) * kStrideG + (b >> kCodeBits);
    const bool rIsMax = fr >= fg && fr >= fb;
    const bool gOverB = fg >= fb;
    const int sMax = rIsMax ? kStrideR : (gOverB ? kStrideG : kStrideB);
    const bool bIsMin = fb <= fg && fb <= fr;
    const bool gUnderR = fg <= fr;
    const int sMin = bIsMin ? kStrideB : (gUnderR ? kStrideG : kStrideR);
    const int fMax = std::max(fr, std::max(fg, fb)), fMin = std::min(fr, std::min(fg, fb));
    const int fMid = fr + fg + fb - fMax - fMin;
    const int w0 = 128 - fMax, w1 = fMax - fMid, w2 = fMid - fMin, w3 = fMin;
    const int16_t* e = entries_.data();
    const int16_t* a = e + base * 4;
    const int16_t* p = e + (base + sMax) * 4;
    const int16_t* q = e + (base + kStrideR + kStrideG + kStrideB - sMin) * 4;
    const int16_t* z = e + (base + kStrideR + kStrideG + kStrideB) * 4;
    // Entries are in 1/4096, weights in 1/128: the sum is in 1/2^19; kOne is 2^16.
    outB = (a[0] * w0 + p[0] * w1 + q[0] * w2 + z[0] * w3 + 4) >> 3;
    outG = (a[1] * w0 + p[1] * w1 + q[1] * w2 + z[1] * w3 + 4) >> 3;
    outR = (a[2] * w0 + p[2] * w1 + q[2] * w2 + z[2] * w3 + 4) >> 3;
}

}  // namespace tessivo::engine
