// SPDX-License-Identifier: GPL-3.0-or-later
// Building a colour table: the uneven grid, evaluating the step chain over the grid points in
// batches, probing each cell's centre against the chain to mark exact cells, and the sRGB encoding
// table used when writing out linear values.
#include "color_table.h"

#include "parallel.h"

#include <atomic>

namespace tessivo::engine {

namespace {

constexpr int kFineCells = 24;
constexpr float kFineEnd = 96.0f / 255.0f;
constexpr float kRange = 7.99f;
constexpr bool kStoreLinear = false;  // see build(): tables store encoded values

int16_t toEntry(float v) { return int16_t(std::lround(std::clamp(v, -kRange, kRange) * 4096.0f)); }

}  // namespace

float ColorTable::gridValue(int k) {
    if (k <= kFineCells) return kFineEnd * float(k) / kFineCells;
    return kFineEnd + (1.0f - kFineEnd) * float(k - kFineCells) / float(kGrid - 1 - kFineCells);
}

const uint16_t* ColorTable::cellCodes() {
    static const std::vector<uint16_t> codes = [] {
        std::vector<uint16_t> c(kCodeSteps + 3);  // two spare entries: vector code reads take 4 bytes
        int cell = 0;
        for (int v = 0; v <= kCodeSteps; ++v) {
            const double x = double(v) / kCodeSteps;  // spare entries stay 0
            while (cell < kGrid - 2 && x >= gridValue(cell + 1)) ++cell;
            const double lo = gridValue(cell), hi = gridValue(cell + 1);
            const int w = std::clamp(int(std::lround((x - lo) / (hi - lo) * 128.0)), 0, 128);
            c[size_t(v)] = uint16_t(cell << kCodeBits | w);
        }
        return c;
    }();
    return codes.data();
}

uint8_t encodeLinearToByte(int v) {
    // 2^16 + 1 entries: the sRGB encoding of every linear value in 1/65536 steps.
    static const std::vector<uint8_t> table = [] {
        std::vector<uint8_t> t(kOne + 1);
        for (int i = 0; i <= kOne; ++i) t[size_t(i)] = uint8_t(std::lround(clamp01(linearToSrgb(float(i) / kOne)) * 255.0f));
        return t;
    }();
    return table[size_t(std::clamp(v, 0, kOne))];
}

Rgb applyColorSteps(const std::vector<const Step*>& steps, Rgb c) {
    for (const Step* s : steps)
        if (s->kind == Step::Kind::color && s->color) s->color(&c, 1);
    return c;
}

Rgb ColorTable::direct(Rgb c) const {
    for (const Step& s : steps_)
        if (s.kind == Step::Kind::color && s.color) s.color(&c, 1);
    return c;
}

std::shared_ptr<const ColorTable> ColorTable::build(const std::vector<const Step*>& steps, bool final, float tolerance) {
    auto table = std::make_shared<ColorTable>();
    // Linear-light storage trades accuracy near white for accuracy near black, where most of a
    // photo lies; measured on photos it loses, so tables store encoded values.
    table->linear_ = kStoreLinear && final && !steps.empty() && steps.back()->linearOutput;
    table->entries_.assign(size_t(kDim) * kDim * kDim * 4, 0);
    table->exact_.assign(size_t(kDim) * kDim * kDim + 4, 0);
    table->steps_.reserve(steps.size());
    for (const Step* s : steps) table->steps_.push_back(*s);
    const bool linear = table->linear_;
    int16_t* out = table->entries_.data();
    float grid[kGrid];
    for (int k = 0; k < kGrid; ++k) grid[k] = gridValue(k);

    // One red slice of the grid per job: kGrid × kGrid colours evaluated step by step (batches let
    // the steps vectorise).
    parallelRows(kGrid, [&](int begin, int end) {
        std::vector<Rgb> slice(size_t(kGrid) * kGrid);
        for (int ri = begin; ri < end; ++ri) {
            for (int gi = 0; gi < kGrid; ++gi)
                for (int bi = 0; bi < kGrid; ++bi) slice[size_t(gi) * kGrid + bi] = {grid[ri], grid[gi], grid[bi]};
            for (const Step* s : steps)
                if (s->kind == Step::Kind::color && s->color) s->color(slice.data(), int(slice.size()));
            for (int gi = 0; gi < kGrid; ++gi)
                for (int bi = 0; bi < kGrid; ++bi) {
                    Rgb c = slice[size_t(gi) * kGrid + bi];
                    if (linear) c = srgbToLinear(c);
                    int16_t* e = out + (size_t(ri) * kStrideR + size_t(gi) * kStrideG + bi) * 4;
                    e[0] = toEntry(c.b), e[1] = toEntry(c.g), e[2] = toEntry(c.r), e[3] = 0;
                }
        }
    }, 1);

    // Probe each cell's centre (the point all six tetrahedra share): the interpolated colour,
    // written out as the pass would, against the chain computed directly. Channels clipped over
    // the whole cell need no check.
    std::atomic<int> exactCount{0};
    parallelRows(kGrid - 1, [&](int begin, int end) {
        constexpr int n = kGrid - 1;
        std::vector<Rgb> centres(size_t(n) * n);
        for (int ri = begin; ri < end; ++ri) {
            for (int gi = 0; gi < n; ++gi)
                for (int bi = 0; bi < n; ++bi)
                    centres[size_t(gi) * n + bi] = {(grid[ri] + grid[ri + 1]) * 0.5f, (grid[gi] + grid[gi + 1]) * 0.5f,
                                                    (grid[bi] + grid[bi + 1]) * 0.5f};
            for (const Step* s : steps)
                if (s->kind == Step::Kind::color && s->color) s->color(centres.data(), int(centres.size()));
            for (int gi = 0; gi < n; ++gi)
                for (int bi = 0; bi < n; ++bi) {
                    const int16_t* a = out + (size_t(ri) * kStrideR + size_t(gi) * kStrideG + bi) * 4;
                    const int16_t* z = a + (kStrideR + kStrideG + kStrideB) * 4;
                    const Rgb& c = centres[size_t(gi) * n + bi];
                    const float truth[3] = {c.b, c.g, c.r};  // the entries' order
                    bool bad = false;
                    for (int ch = 0; ch < 3 && !bad; ++ch) {
                        float interp = float(a[ch] + z[ch]) * (0.5f / 4096.0f);
                        if (linear) interp = linearToSrgb(interp);
                        if (std::abs(clamp01(interp) - clamp01(truth[ch])) * 255.0f > tolerance) bad = true;
                    }
                    if (bad) {
                        table->exact_[size_t((ri * kDim + gi) * kDim + bi)] = 1;
                        ++exactCount;
                    }
                }
        }
    }, 1);
    table->exactCount_ = exactCount.load();
    // Cells whose origin is on the last grid plane of a channel hold only the top level of that
    // channel (weight 0, as the vectorised pass reads it): they take the flag of the cell below.
    constexpr int last = kGrid - 1;
    for (int r = 0; r <= last; ++r)
        for (int g = 0; g <= last; ++g)
            for (int b = 0; b <= last; ++b)
                if (r == last || g == last || b == last)
                    table->exact_[size_t((r * kDim + g) * kDim + b)] =
                        table->exact_[size_t((std::min(r, last - 1) * kDim + std::min(g, last - 1)) * kDim + std::min(b, last - 1))];
    // The unused fourth value of each cell's origin entry repeats the cell's flag, so that the
    // vectorised pass learns it from the corner it fetches anyway.
    for (size_t i = 0; i + 4 < table->exact_.size(); ++i) out[i * 4 + 3] = table->exact_[i];

    // Padding layers repeat the last grid point (read only with zero weight).
    for (int r = 0; r < kDim; ++r)
        for (int g = 0; g < kDim; ++g)
            for (int b = 0; b < kDim; ++b) {
                if (r < kGrid && g < kGrid && b < kGrid) continue;
                const int16_t* src = out + (size_t(std::min(r, kGrid - 1)) * kStrideR + size_t(std::min(g, kGrid - 1)) * kStrideG +
                                            std::min(b, kGrid - 1)) * 4;
                std::copy(src, src + 4, out + (size_t(r) * kStrideR + size_t(g) * kStrideG + b) * 4);
            }
    return table;
}

}  // namespace tessivo::engine
