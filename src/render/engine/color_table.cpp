#include "color_table.h"

#include "parallel.h"

#include <atomic>

namespace tessivo::engine {

Rgb applyColorSteps(const std::vector<const Step*>& steps, Rgb c) {
    for (const Step* s : steps)
        if (s->kind == Step::Kind::color && s->color) s->color(&c, 1);
    return c;
}

namespace {
constexpr int kFineCells = 12;
constexpr float kFineEnd = 32.0f / 255.0f;
}  // namespace

float ColorTable::gridValue(int k) {
    if (k <= kFineCells) return kFineEnd * float(k) / kFineCells;
    return kFineEnd + (1.0f - kFineEnd) * float(k - kFineCells) / float(kGrid - 1 - kFineCells);
}

const uint16_t* ColorTable::cellCodes() {
    static const std::vector<uint16_t> codes = [] {
        std::vector<uint16_t> c(kOne + 1);
        int cell = 0;
        for (int v = 0; v <= kOne; ++v) {
            const double x = double(v) / kOne;
            while (cell < kGrid - 2 && x >= gridValue(cell + 1)) ++cell;
            const double lo = gridValue(cell), hi = gridValue(cell + 1);
            const int w = std::clamp(int(std::lround((x - lo) / (hi - lo) * 128.0)), 0, 128);
            c[size_t(v)] = uint16_t(cell << kCodeBits | w);
        }
        return c;
    }();
    return codes.data();
}

Rgb ColorTable::direct(Rgb c) const {
    for (const Step& s : steps_)
        if (s.kind == Step::Kind::color && s.color) s.color(&c, 1);
    return c;
}

std::shared_ptr<const ColorTable> ColorTable::build(const std::vector<const Step*>& steps, float tolerance) {
    auto table = std::make_shared<ColorTable>();
    table->entries_.assign(size_t(kDim) * kDim * kDim * 4, 0);
    int16_t* out = table->entries_.data();
    // One red slice of the grid per job: kGrid × kGrid colours evaluated step by step.
    parallelRows(kGrid, [&](int begin, int end) {
        std::vector<Rgb> slice(size_t(kGrid) * kGrid);
        for (int ri = begin; ri < end; ++ri) {
            for (int gi = 0; gi < kGrid; ++gi)
                for (int bi = 0; bi < kGrid; ++bi)
                    slice[size_t(gi) * kGrid + bi] = {gridValue(ri), gridValue(gi), gridValue(bi)};
            for (const Step* s : steps)
                if (s->kind == Step::Kind::color && s->color) s->color(slice.data(), int(slice.size()));
            for (int gi = 0; gi < kGrid; ++gi)
                for (int bi = 0; bi < kGrid; ++bi) {
                    const Rgb& c = slice[size_t(gi) * kGrid + bi];
                    int16_t* e = out + (size_t(ri) * kStrideR + size_t(gi) * kStrideG + bi) * 4;
                    auto fix = [](float v) { return int16_t(std::lround(std::clamp(v, -7.99f, 7.99f) * kOne)); };
                    e[0] = fix(c.r), e[1] = fix(c.g), e[2] = fix(c.b), e[3] = 0;
                }
        }
    }, 1);
    // Cells where interpolation would miss the chain by more than `tolerance` 8-bit levels are marked
    // exact. The error of linear interpolation over a cell of size h is about |f''| h² / 8; f'' per
    // axis comes from divided differences of the grid itself (mixed terms from the cell's faces),
    // and each cell's centre is probed as well. A channel whose values stay beyond the same end
    // of 0…1 over the whole cell is clipped anyway and does not count.
    table->exact_.assign(size_t(kDim) * kDim * kDim, 0);
    table->steps_.reserve(steps.size());
    for (const Step* s : steps) table->steps_.push_back(*s);
    std::atomic<int> exactCount{0};
    auto value = [out](int r, int g, int b, int ch) {
        return float(out[(size_t(r) * kStrideR + size_t(g) * kStrideG + size_t(b)) * 4 + size_t(ch)]) / kOne;
    };
    float grid[kGrid], cellSize[kGrid];
    for (int k = 0; k < kGrid; ++k) grid[k] = gridValue(k);
    for (int k = 0; k + 1 < kGrid; ++k) cellSize[k] = grid[k + 1] - grid[k];
    cellSize[kGrid - 1] = cellSize[kGrid - 2];
    // Curvature error at each grid point: max over the axes of |f''| × (larger adjacent cell)² / 8,
    // per channel, from second divided differences.
    std::vector<float> curvature(size_t(kGrid) * kGrid * kGrid * 3, 0.0f);
    parallelRows(kGrid, [&](int begin, int end) {
        for (int r = begin; r < end; ++r)
            for (int g = 0; g < kGrid; ++g)
                for (int b = 0; b < kGrid; ++b) {
                    const int p[3] = {r, g, b};
                    for (int ch = 0; ch < 3; ++ch) {
                        float worst = 0;
                        const float fm = value(r, g, b, ch);
                        for (int axis = 0; axis < 3; ++axis) {
                            const int k = p[axis];
                            if (k <= 0 || k >= kGrid - 1) continue;
                            int lo[3] = {r, g, b}, hi[3] = {r, g, b};
                            lo[axis] = k - 1, hi[axis] = k + 1;
                            const float h0 = cellSize[k - 1], h1 = cellSize[k];
                            const float second = 2.0f * ((value(hi[0], hi[1], hi[2], ch) - fm) / h1 - (fm - value(lo[0], lo[1], lo[2], ch)) / h0) / (h0 + h1);
                            const float h = std::max(h0, h1);
                            worst = std::max(worst, std::abs(second) * h * h / 8.0f);
                        }
                        curvature[((size_t(r) * kGrid + g) * kGrid + b) * 3 + size_t(ch)] = worst;
                    }
                }
    }, 1);
    parallelRows(kGrid - 1, [&](int begin, int end) {
        constexpr int n = kGrid - 1;
        std::vector<Rgb> centres(size_t(n) * n);
        for (int ri = begin; ri < end; ++ri) {
            for (int gi = 0; gi < n; ++gi)
                for (int bi = 0; bi < n; ++bi)
                    centres[size_t(gi) * n + bi] = {(grid[ri] + grid[ri + 1]) * 0.5f, (grid[gi] + grid[gi + 1]) * 0.5f, (grid[bi] + grid[bi + 1]) * 0.5f};
            for (const Step* s : steps)
                if (s->kind == Step::Kind::color && s->color) s->color(centres.data(), int(centres.size()));
            for (int gi = 0; gi < n; ++gi)
                for (int bi = 0; bi < n; ++bi) {
                    const Rgb& c = centres[size_t(gi) * n + bi];
                    const float truth[3] = {c.r, c.g, c.b};
                    bool bad = false;
                    for (int ch = 0; ch < 3 && !bad; ++ch) {
                        float corners[8];
                        float lo = 1e9f, hi = -1e9f, estimate = 0;
                        for (int k = 0; k < 8; ++k) {
                            const int r = ri + (k >> 2 & 1), g = gi + (k >> 1 & 1), b = bi + (k & 1);
                            corners[k] = value(r, g, b, ch);
                            lo = std::min(lo, corners[k]), hi = std::max(hi, corners[k]);
                            estimate = std::max(estimate, curvature[((size_t(r) * kGrid + g) * kGrid + b) * 3 + size_t(ch)]);
                        }
                        if (hi <= 0.0f || lo >= 1.0f) continue;  // clipped over the whole cell
                        // Mixed terms on the three faces through the cell's origin corner (bits r 4, g 2, b 1).
                        estimate = std::max(estimate, std::abs(corners[6] - corners[4] - corners[2] + corners[0]) / 4.0f);
                        estimate = std::max(estimate, std::abs(corners[5] - corners[4] - corners[1] + corners[0]) / 4.0f);
                        estimate = std::max(estimate, std::abs(corners[3] - corners[2] - corners[1] + corners[0]) / 4.0f);
                        const float interp = (corners[0] + corners[7]) * 0.5f;
                        estimate = std::max(estimate, std::abs(clamp01(interp) - clamp01(truth[ch])));
                        if (estimate * 255.0f > tolerance) bad = true;
                    }
                    if (bad) {
                        table->exact_[size_t((ri * kDim + gi) * kDim + bi)] = 1;
                        ++exactCount;
                    }
                }
        }
    }, 1);
    table->exactCount_ = exactCount.load();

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
