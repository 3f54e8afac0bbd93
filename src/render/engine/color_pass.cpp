// SPDX-License-Identifier: GPL-3.0-or-later
// The colour pass's row loops: table lookups (with the AVX2 row when the processor has it), the
// palette pass for posterized chains, and the vignette factor, all on Format_RGB32/ARGB32 pixels in
// kOne fixed point.
#include "color_pass.h"

#include "color_pass_avx2.h"
#include "parallel.h"

#include <array>

namespace tessivo::engine {

namespace {

// 8-bit level → kOne fixed point, exactly round(v × kOne / 255).
const std::array<int32_t, 256>& toFixed() {
    static const std::array<int32_t, 256> table = [] {
        std::array<int32_t, 256> t{};
        for (int v = 0; v < 256; ++v) t[size_t(v)] = int32_t((int64_t(v) * kOne * 2 + 255) / 510);
        return t;
    }();
    return table;
}

// 8-bit level → cell code of the table grid.
const std::array<int32_t, 256>& toCode() {
    static const std::array<int32_t, 256> table = [] {
        std::array<int32_t, 256> t{};
        for (int v = 0; v < 256; ++v) t[size_t(v)] = ColorTable::codeOf(toFixed()[size_t(v)]);
        return t;
    }();
    return table;
}

inline int toFixedClamped(float v) { return int(std::lround(std::clamp(v, -31.99f, 31.99f) * kOne)); }

inline uint32_t toByte(int v) {
    v = std::clamp(v, 0, kOne);
    return uint32_t((int64_t(v) * 255 + kOne / 2) >> 16);
}

inline uint32_t pack(uint32_t alpha, uint32_t r, uint32_t g, uint32_t b) { return alpha | (r << 16) | (g << 8) | b; }

// Per channel: 8-bit level → (cell offset in table entries) << 8 | weight, for the AVX2 pass.
const int32_t* const* offsetCodes() {
    static const std::array<std::array<int32_t, 256>, 3> tables = [] {
        std::array<std::array<int32_t, 256>, 3> t{};
        const int strides[3] = {ColorTable::kStrideR, ColorTable::kStrideG, ColorTable::kStrideB};
        for (int ch = 0; ch < 3; ++ch)
            for (int v = 0; v < 256; ++v) {
                const int code = toCode()[size_t(v)];
                t[size_t(ch)][size_t(v)] = ((code >> ColorTable::kCodeBits) * strides[ch]) << 8 | (code & 0xff);
            }
        return t;
    }();
    static const int32_t* pointers[3] = {tables[0].data(), tables[1].data(), tables[2].data()};
    return pointers;
}

// The single-table pass: 8-bit in, one interpolation, 8-bit out.
template <bool kLinear>
void tableRows(const QImage& src, QImage& dst, const ColorTable& table, int begin, int end) {
    const auto& cc = toCode();
    const int w = src.width();
    auto write = [](int v) { return kLinear ? uint32_t(encodeLinearToByte(v)) : toByte(v); };
    for (int y = begin; y < end; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(src.constScanLine(y));
        auto* out = reinterpret_cast<uint32_t*>(dst.scanLine(y));
        if (!kLinear && hasAvx2()) {
            tableRowAvx2(in, out, w, table, offsetCodes());
            continue;
        }
        if (!table.hasExactCells()) {
            for (int x = 0; x < w; ++x) {
                const uint32_t p = in[x];
                int r, g, b;
                table.lookup(cc[(p >> 16) & 0xff], cc[(p >> 8) & 0xff], cc[p & 0xff], r, g, b);
                out[x] = pack(p & 0xff000000u, write(r), write(g), write(b));
            }
            continue;
        }
        for (int x = 0; x < w; ++x) {
            const uint32_t p = in[x];
            const int cr = cc[(p >> 16) & 0xff], cg = cc[(p >> 8) & 0xff], cb = cc[p & 0xff];
            if (table.isExactCell(cr, cg, cb)) {
                const Rgb c = table.direct(Rgb{((p >> 16) & 0xff) / 255.0f, ((p >> 8) & 0xff) / 255.0f, (p & 0xff) / 255.0f});
                out[x] = pack(p & 0xff000000u, toByte(toFixedClamped(c.r)), toByte(toFixedClamped(c.g)), toByte(toFixedClamped(c.b)));
            } else {
                int r, g, b;
                table.lookup(cr, cg, cb, r, g, b);
                out[x] = pack(p & 0xff000000u, write(r), write(g), write(b));
            }
        }
    }
}

// Row helpers of the general pass, compiled twice (AVX2 and baseline) and picked at run time.
void unpackRow(const uint32_t* in, int w, const int32_t* fx, int32_t* p) {
    for (int x = hasAvx2() ? unpackRowAvx2(in, w, p) : 0; x < w; ++x) {
        const uint32_t c = in[x];
        p[4 * x] = fx[c & 0xff], p[4 * x + 1] = fx[(c >> 8) & 0xff], p[4 * x + 2] = fx[(c >> 16) & 0xff], p[4 * x + 3] = 0;
    }
}

void vignetteRow(int32_t* p, int w, const float* dx2, float dy2, float scale, const int32_t* factors, int steps) {
    for (int x = hasAvx2() ? vignetteRowAvx2(p, w, dx2, dy2, scale, factors, steps) : 0; x < w; ++x) {
        float k = (dx2[x] + dy2) * scale;
        k = k < float(steps) ? k : float(steps);
        const int32_t f = factors[int(k)];  // at most 4096: v × f stays below 2^29
        for (int ch = 0; ch < 3; ++ch) {
            int32_t v = p[4 * x + ch];
            v = v < 0 ? 0 : (v > kOne ? kOne : v);
            p[4 * x + ch] = (v * f + 2048) >> 12;
        }
    }
}

TESSIVO_CLONES_FOR_AVX2 void packRow(const int32_t* p, const uint32_t* in, int w, uint32_t* out) {
    for (int x = 0; x < w; ++x) {
        uint32_t c[3];
        for (int ch = 0; ch < 3; ++ch) {
            int32_t v = p[4 * x + ch];
            v = v < 0 ? 0 : (v > kOne ? kOne : v);
            c[ch] = uint32_t((v * 255 + kOne / 2) >> 16);
        }
        out[x] = (in[x] & 0xff000000u) | c[2] << 16 | c[1] << 8 | c[0];
    }
}

// What the general pass computes once per image: squared horizontal distances from the centre,
// and each vignette's multiplier by squared relative distance, in 1/4096.
struct GeneralPassShared {
    static constexpr int kVignetteSteps = 4096;
    static constexpr float kVignetteMax = 1.1f * 1.1f;
    std::vector<float> dx2;
    std::vector<std::vector<int32_t>> vignetteTables;

    GeneralPassShared(int w, const std::vector<PassOp>& ops) : dx2(static_cast<size_t>(w)) {
        const float cx = w * 0.5f;
        for (int x = 0; x < w; ++x) dx2[size_t(x)] = (x + 0.5f - cx) * (x + 0.5f - cx);
        for (const auto& op : ops) {
            if (op.kind != PassOp::Kind::vignette) continue;
            std::vector<int32_t> t(kVignetteSteps + 1);
            for (int i = 0; i <= kVignetteSteps; ++i)
                t[size_t(i)] = int32_t(std::lround(vignetteFactor(op.intensity, std::sqrt(kVignetteMax * i / kVignetteSteps)) * 4096.0f));
            vignetteTables.push_back(std::move(t));
        }
    }
};

// The general pass: a row at a time in a buffer of fixed-point channels (b, g, r, unused per
// pixel, the order of the table entries), each operation in turn.
void generalRows(const QImage& src, QImage& dst, const std::vector<PassOp>& ops, const GeneralPassShared& shared, int begin, int end) {
    constexpr int kVignetteSteps = GeneralPassShared::kVignetteSteps;
    constexpr float kVignetteMax = GeneralPassShared::kVignetteMax;
    const auto& fx = toFixed();
    const int w = src.width(), h = src.height();
    std::vector<int32_t> px(static_cast<size_t>(w) * 4), spare(static_cast<size_t>(w) * 4);
    const auto& dx2 = shared.dx2;
    const auto& vignetteTables = shared.vignetteTables;
    const float cy = h * 0.5f;
    // The last operation, when it is a table storing linear light, is encoded on the way out.
    const bool linearOut = !ops.empty() && ops.back().kind == PassOp::Kind::table && ops.back().table->outputIsLinear();
    const bool avx2 = hasAvx2();
    // A leading table reads the 8-bit pixels itself (no unpacking, and cell positions from bytes).
    const bool tableFromPixels = avx2 && ops.size() > 1 && ops.front().kind == PassOp::Kind::table;
    for (int y = begin; y < end; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(src.constScanLine(y));
        auto* out = reinterpret_cast<uint32_t*>(dst.scanLine(y));
        int32_t* p = px.data();
        if (tableFromPixels)
            tableRowToFixedAvx2(in, w, *ops.front().table, offsetCodes(), p);
        else
            unpackRow(in, w, fx.data(), p);
        const float dy2 = (y + 0.5f - cy) * (y + 0.5f - cy);
        size_t vignetteIndex = 0;
        bool written = false;
        for (size_t o = tableFromPixels ? 1 : 0; o < ops.size(); ++o) {
            const PassOp& op = ops[o];
            switch (op.kind) {
            case PassOp::Kind::table: {
                const ColorTable& t = *op.table;
                const bool last = o + 1 == ops.size();
                if (avx2 && last && !t.outputIsLinear()) {
                    // The last table writes the pixels itself.
                    tableRowFixedToPixelsAvx2(p, w, t, in, out);
                    written = true;
                    break;
                }
                if (avx2 && !(last && t.outputIsLinear())) {
                    tableRowFixedAvx2(p, w, t, spare.data());
                    px.swap(spare);
                    p = px.data();
                    break;
                }
                for (int x = 0; x < w; ++x) {
                    int32_t* q = p + 4 * x;
                    const int cb = ColorTable::codeOf(q[0]), cg = ColorTable::codeOf(q[1]), cr = ColorTable::codeOf(q[2]);
                    if (t.hasExactCells() && t.isExactCell(cr, cg, cb)) {
                        auto unit = [](int v) { return float(std::clamp(v, 0, kOne)) / kOne; };
                        Rgb c = t.direct(Rgb{unit(q[2]), unit(q[1]), unit(q[0])});
                        if (last && t.outputIsLinear()) c = srgbToLinear(c);
                        q[0] = toFixedClamped(c.b), q[1] = toFixedClamped(c.g), q[2] = toFixedClamped(c.r);
                    } else {
                        t.lookup(cr, cg, cb, q[2], q[1], q[0]);
                    }
                }
                break;
            }
            case PassOp::Kind::palette: {
                const Palette& pal = *op.palette;
                const int n = pal.levels - 1;
                auto level = [n](int v) { return int((int64_t(std::clamp(v, 0, kOne)) * n + kOne / 2) >> 16); };
                for (int x = 0; x < w; ++x) {
                    int32_t* q = p + 4 * x;
                    const int32_t* e = pal.entries.data() + size_t((level(q[2]) * pal.levels + level(q[1])) * pal.levels + level(q[0])) * 4;
                    q[2] = e[0], q[1] = e[1], q[0] = e[2];
                }
                break;
            }
            case PassOp::Kind::vignette: {
                const auto& t = vignetteTables[vignetteIndex++];
                const float scale = kVignetteSteps / (kVignetteMax * op.radius * op.radius);
                vignetteRow(p, w, dx2.data(), dy2, scale, t.data(), kVignetteSteps);
                break;
            }
            }
        }
        if (written) continue;
        if (linearOut) {
            for (int x = 0; x < w; ++x)
                out[x] = pack(in[x] & 0xff000000u, encodeLinearToByte(p[4 * x + 2]), encodeLinearToByte(p[4 * x + 1]), encodeLinearToByte(p[4 * x]));
        } else {
            packRow(p, in, w, out);
        }
    }
}

// A pass that is only a palette: every output pixel is one of levels³ colours, looked up by the
// rounded channel levels.
void paletteRows(const QImage& src, QImage& dst, const Palette& pal, int begin, int end) {
    const int n = pal.levels - 1, L = pal.levels;
    std::vector<uint32_t> colours(size_t(L) * L * L);
    for (size_t i = 0; i < colours.size(); ++i) {
        const int32_t* e = pal.entries.data() + i * 4;
        colours[i] = toByte(e[0]) << 16 | toByte(e[1]) << 8 | toByte(e[2]);
    }
    std::array<uint16_t, 256> qr{}, qg{}, qb{};
    for (int v = 0; v < 256; ++v) {
        const int q = (v * n * 2 + 255) / 510;  // round(v × n / 255)
        qr[size_t(v)] = uint16_t(q * L * L), qg[size_t(v)] = uint16_t(q * L), qb[size_t(v)] = uint16_t(q);
    }
    const int w = src.width();
    for (int y = begin; y < end; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(src.constScanLine(y));
        auto* out = reinterpret_cast<uint32_t*>(dst.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const uint32_t p = in[x];
            out[x] = (p & 0xff000000u) | colours[size_t(qr[(p >> 16) & 0xff] + qg[(p >> 8) & 0xff] + qb[p & 0xff])];
        }
    }
}

}  // namespace

std::shared_ptr<const Palette> Palette::build(int levels, const std::vector<const Step*>& run) {
    auto palette = std::make_shared<Palette>();
    palette->levels = levels;
    palette->entries.resize(size_t(levels) * levels * levels * 4);
    const float n = float(levels - 1);
    for (int r = 0; r < levels; ++r)
        for (int g = 0; g < levels; ++g)
            for (int b = 0; b < levels; ++b) {
                const Rgb c = applyColorSteps(run, Rgb{r / n, g / n, b / n});
                int32_t* e = palette->entries.data() + size_t((r * levels + g) * levels + b) * 4;
                e[0] = toFixedClamped(c.r), e[1] = toFixedClamped(c.g), e[2] = toFixedClamped(c.b), e[3] = 0;
            }
    return palette;
}

void runColorPass(const QImage& src, QImage& dst, const std::vector<PassOp>& ops) {
    if (ops.size() == 1 && ops.front().kind == PassOp::Kind::table) {
        const ColorTable& table = *ops.front().table;
        if (table.outputIsLinear())
            parallelRows(src.height(), [&](int b, int e) { tableRows<true>(src, dst, table, b, e); });
        else
            parallelRows(src.height(), [&](int b, int e) { tableRows<false>(src, dst, table, b, e); });
        return;
    }
    if (ops.size() == 1 && ops.front().kind == PassOp::Kind::palette) {
        parallelRows(src.height(), [&](int b, int e) { paletteRows(src, dst, *ops.front().palette, b, e); });
        return;
    }
    // A table followed by a vignette (a look with no adjustments after it): one pass that darkens
    // each pixel on its way out.
    if (ops.size() == 2 && ops[0].kind == PassOp::Kind::table && ops[1].kind == PassOp::Kind::vignette && hasAvx2()) {
        const GeneralPassShared shared(src.width(), ops);
        const ColorTable& table = *ops[0].table;
        const float scale = GeneralPassShared::kVignetteSteps / (GeneralPassShared::kVignetteMax * ops[1].radius * ops[1].radius);
        parallelRows(src.height(), [&](int b, int e) {
            const int w = src.width();
            std::vector<int32_t> factors(static_cast<size_t>(w));
            for (int y = b; y < e; ++y) {
                const float dy = y + 0.5f - src.height() * 0.5f;
                vignetteFactorsAvx2(w, shared.dx2.data(), dy * dy, scale, shared.vignetteTables.front().data(),
                                    GeneralPassShared::kVignetteSteps, factors.data());
                tableRowDarkenedAvx2(reinterpret_cast<const uint32_t*>(src.constScanLine(y)), reinterpret_cast<uint32_t*>(dst.scanLine(y)),
                                     w, table, offsetCodes(), factors.data());
            }
        });
        return;
    }
    // The general pass keeps intermediate values at 16 bits per channel: rounding them to 8 bits
    // between two tables (to reuse the vectorised single-table rows) would cost up to three levels
    // once the second table amplifies it.
    const GeneralPassShared shared(src.width(), ops);
    parallelRows(src.height(), [&](int b, int e) { generalRows(src, dst, ops, shared, b, e); });
}

}  // namespace tessivo::engine
