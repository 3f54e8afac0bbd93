#pragma once
#include "step.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tessivo::engine {

// Fixed-point colour values inside a pass: 0…1 is 0…kOne (12 bits of fraction per 8-bit level ×16).
constexpr int kOne = 4096;

// A run of colour steps compiled into a 3D lookup table over the encoded RGB cube, read with
// tetrahedral interpolation. 33 grid points per axis (plus one padding layer so that the upper
// corner of the last cell can always be read), spaced finer near black: 12 cells over the first
// 32 levels, where exposure and white balance bend sharply (the sRGB toe), and 20 cells over the
// rest. Entries hold the unclamped chain output in kOne fixed point (range ±8), so clamping happens
// only at the final write, as in a float pipeline; the chains are smooth, which keeps the
// interpolation within a fraction of one 8-bit level of the direct computation.
class ColorTable {
public:
    static constexpr int kGrid = 33;
    static constexpr int kDim = kGrid + 1;
    static constexpr int kCodeBits = 8;  // cell code = cell << 8 | weight, the weight 0…128 within the cell
    static constexpr int kStrideR = kDim * kDim, kStrideG = kDim, kStrideB = 1;

    // Grid point k as a channel value 0…1.
    static float gridValue(int k);
    // Cell and weight of a channel value in kOne fixed point (0…kOne): cell << 8 | weight.
    static const uint16_t* cellCodes();  // kOne + 1 entries
    static inline int code(int fixedValue) { return cellCodes()[fixedValue]; }

    // Evaluates the colour steps over the grid (on all cores). Cells whose interpolation error
    // could exceed `tolerance` (in 8-bit levels) are computed directly per pixel.
    static std::shared_ptr<const ColorTable> build(const std::vector<const Step*>& steps, float tolerance = 0.4f);

    // Interpolated output, in kOne fixed point, for a colour given as three cell codes.
    inline void lookup(int codeR, int codeG, int codeB, int& outR, int& outG, int& outB) const;

    // Cells where interpolation would stray from the chain (found at build time by probing every
    // cell's centre: over-range colours under extreme settings bend too sharply) are computed
    // directly for each pixel instead. True when the colour with these codes lies in such a cell.
    inline bool isExactCell(int codeR, int codeG, int codeB) const {
        return exact_[size_t(((codeR >> kCodeBits) * kDim + (codeG >> kCodeBits)) * kDim + (codeB >> kCodeBits))] != 0;
    }
    bool hasExactCells() const { return exactCount_ > 0; }
    int exactCellCount() const { return exactCount_; }
    // The chain computed directly (channel values 0…1 in, unclamped out).
    Rgb direct(Rgb c) const;

    const int16_t* entries() const { return entries_.data(); }

private:
    std::vector<int16_t> entries_;  // 4 per grid point: r, g, b, unused
    std::vector<uint8_t> exact_;    // one flag per cell (kDim³, padding included)
    int exactCount_ = 0;
    std::vector<Step> steps_;       // the chain, for exact cells
};

// The colour steps applied directly to one colour (the reference a table is measured against).
Rgb applyColorSteps(const std::vector<const Step*>& steps, Rgb c);

inline void ColorTable::lookup(int r, int g, int b, int& outR, int& outG, int& outB) const {
    const int fr = r & 255, fg = g & 255, fb = b & 255;
    const int base = (r >> kCodeBits) * kStrideR + (g >> kCodeBits) * kStrideG + (b >> kCodeBits);
    int v1, v2, w0, w1, w2, w3;
    if (fr >= fg) {
        if (fg >= fb) {
            v1 = base + kStrideR, v2 = v1 + kStrideG, w0 = 128 - fr, w1 = fr - fg, w2 = fg - fb, w3 = fb;
        } else if (fr >= fb) {
            v1 = base + kStrideR, v2 = v1 + kStrideB, w0 = 128 - fr, w1 = fr - fb, w2 = fb - fg, w3 = fg;
        } else {
            v1 = base + kStrideB, v2 = v1 + kStrideR, w0 = 128 - fb, w1 = fb - fr, w2 = fr - fg, w3 = fg;
        }
    } else {
        if (fb >= fg) {
            v1 = base + kStrideB, v2 = v1 + kStrideG, w0 = 128 - fb, w1 = fb - fg, w2 = fg - fr, w3 = fr;
        } else if (fb >= fr) {
            v1 = base + kStrideG, v2 = v1 + kStrideB, w0 = 128 - fg, w1 = fg - fb, w2 = fb - fr, w3 = fr;
        } else {
            v1 = base + kStrideG, v2 = v1 + kStrideR, w0 = 128 - fg, w1 = fg - fr, w2 = fr - fb, w3 = fb;
        }
    }
    const int16_t* e = entries_.data();
    const int16_t* a = e + base * 4;
    const int16_t* p = e + v1 * 4;
    const int16_t* q = e + v2 * 4;
    const int16_t* z = e + (base + kStrideR + kStrideG + kStrideB) * 4;
    outR = (a[0] * w0 + p[0] * w1 + q[0] * w2 + z[0] * w3 + 64) >> 7;
    outG = (a[1] * w0 + p[1] * w1 + q[1] * w2 + z[1] * w3 + 64) >> 7;
    outB = (a[2] * w0 + p[2] * w1 + q[2] * w2 + z[2] * w3 + 64) >> 7;
}

}  // namespace tessivo::engine
