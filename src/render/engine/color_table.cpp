#include "color_table.h"

#include "parallel.h"

namespace tessivo::engine {

Rgb applyColorSteps(const std::vector<const Step*>& steps, Rgb c) {
    for (const Step* s : steps)
        if (s->kind == Step::Kind::color && s->color) s->color(&c, 1);
    return c;
}

std::shared_ptr<const ColorTable> ColorTable::build(const std::vector<const Step*>& steps) {
    auto table = std::make_shared<ColorTable>();
    table->entries_.assign(size_t(kDim) * kDim * kDim * 4, 0);
    int16_t* out = table->entries_.data();
    // One red slice of the grid per job: kGrid × kGrid colours evaluated step by step.
    parallelRows(kGrid, [&](int begin, int end) {
        std::vector<Rgb> slice(size_t(kGrid) * kGrid);
        for (int ri = begin; ri < end; ++ri) {
            for (int gi = 0; gi < kGrid; ++gi)
                for (int bi = 0; bi < kGrid; ++bi)
                    slice[size_t(gi) * kGrid + bi] = {float(ri) / (kGrid - 1), float(gi) / (kGrid - 1), float(bi) / (kGrid - 1)};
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
