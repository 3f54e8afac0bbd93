// Row loops of the mono curve and the mask blend, run in parallel bands on encoded 8-bit values.
#include "mask_blend.h"

#include "color_table.h"
#include "effects.h"
#include "image_buffers.h"
#include "parallel.h"

#include <array>

namespace tessivo::engine {

namespace {

constexpr int kSteps = 4096;

// Luma weights (Rec. 709) of 8-bit channels in 1/2^20 units of one level, and the mono curve over
// luma in kSteps steps, as 8-bit output.
struct MonoTables {
    std::array<int32_t, 256> r, g, b;
    std::array<uint8_t, kSteps + 1> curve;
};

const MonoTables& monoTables() {
    static const MonoTables t = [] {
        MonoTables m{};
        for (int v = 0; v < 256; ++v) {
            // luma × kSteps in 1/256 fixed point
            m.r[size_t(v)] = int32_t(std::lround(0.2125 * v / 255.0 * kSteps * 256));
            m.g[size_t(v)] = int32_t(std::lround(0.7154 * v / 255.0 * kSteps * 256));
            m.b[size_t(v)] = int32_t(std::lround(0.0721 * v / 255.0 * kSteps * 256));
        }
        for (int i = 0; i <= kSteps; ++i) {
            const float y = float(i) / kSteps;
            const Rgb c = photoEffectColor(PhotoEffect::mono, Rgb{y, y, y});
            m.curve[size_t(i)] = uint8_t(std::lround(clamp01(c.r) * 255.0f));
        }
        return m;
    }();
    return t;
}

inline uint32_t monoPixel(const MonoTables& t, uint32_t p) {
    const int y = (t.r[(p >> 16) & 0xff] + t.g[(p >> 8) & 0xff] + t.b[p & 0xff] + 128) >> 8;
    const uint32_t v = t.curve[size_t(std::clamp(y, 0, kSteps))];
    return (p & 0xff000000u) | (v << 16) | (v << 8) | v;
}

inline uint32_t blendPixel(uint32_t fg, uint32_t bg, uint32_t m) {
    // Per channel bg + (fg − bg) × m / 255, rounded; two channels at a time in 16-bit lanes.
    const uint32_t im = 255 - m;
    uint32_t rb = ((fg & 0x00ff00ffu) * m + (bg & 0x00ff00ffu) * im + 0x00800080u);
    rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    uint32_t ag = (((fg >> 8) & 0x00ff00ffu) * m + ((bg >> 8) & 0x00ff00ffu) * im + 0x00800080u);
    ag = (ag + ((ag >> 8) & 0x00ff00ffu)) & 0xff00ff00u;
    return rb | ag;
}

}  // namespace

QImage renderMono(const QImage& image) {
    QImage out = newImage(image.size(), image.format());
    if (out.isNull()) return {};
    const MonoTables& t = monoTables();
    const int w = image.width();
    parallelRows(image.height(), [&](int b, int e) {
        for (int y = b; y < e; ++y) {
            const auto* in = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
            auto* o = reinterpret_cast<uint32_t*>(out.scanLine(y));
            for (int x = 0; x < w; ++x) o[x] = monoPixel(t, in[x]);
        }
    });
    return out;
}

QImage renderMaskBlend(const QImage& mask, const QImage& foreground, const QImage& background) {
    QImage out = newImage(foreground.size(), foreground.format());
    if (out.isNull()) return {};
    const int w = foreground.width();
    parallelRows(foreground.height(), [&](int b, int e) {
        for (int y = b; y < e; ++y) {
            const auto* f = reinterpret_cast<const uint32_t*>(foreground.constScanLine(y));
            const auto* g = reinterpret_cast<const uint32_t*>(background.constScanLine(y));
            const uchar* m = mask.constScanLine(y);
            auto* o = reinterpret_cast<uint32_t*>(out.scanLine(y));
            for (int x = 0; x < w; ++x) o[x] = blendPixel(f[x], g[x], m[x]);
        }
    });
    return out;
}

QImage renderColourKeep(const QImage& mask, const QImage& image) {
    QImage out = newImage(image.size(), image.format());
    if (out.isNull()) return {};
    const MonoTables& t = monoTables();
    const int w = image.width();
    parallelRows(image.height(), [&](int b, int e) {
        for (int y = b; y < e; ++y) {
            const auto* f = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
            const uchar* m = mask.constScanLine(y);
            auto* o = reinterpret_cast<uint32_t*>(out.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const uint32_t mv = m[x];
                o[x] = mv == 255 ? f[x] : blendPixel(f[x], monoPixel(t, f[x]), mv);
            }
        }
    });
    return out;
}

}  // namespace tessivo::engine
