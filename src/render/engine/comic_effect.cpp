// CIComicEffect: the picture drawn like a printed comic — bold flat colour, black ink along the
// edges, and a halftone dot screen in the darker tones.
//
// Scale: every size is relative to the picture, with the halftone cell s = max(4, longer side / 240)
// pixels, so previews and full-size renders look alike.
//   1. Tone plane L = Rec. 601 luma; Lb = L blurred with a Gaussian of sigma 0.35 × s.
//   2. Ink: Sobel gradient magnitude of Lb, normalised by the blur so that a full black-to-white
//      step scores about 1; ink = smoothstep(0.10, 0.26, score): lines where the tone changes.
//   3. Colour: saturation × 1.5 around the luma, contrast × 1.125 around middle grey, +0.04 lift.
//   4. Halftone: a dot lattice of spacing s turned 45°; dot radius (in cells) √(D / π) for the
//      darkness D = 1 − Lb, anti-aliased over one pixel; dots darken the colour to 25 % with a
//      strength smoothstep(0.25, 0.85, D), so light areas stay clean.
//   5. Result = colour × (1 − 0.75 × dot) × (1 − ink).
#include "comic_effect.h"

#include "color_math.h"
#include "image_buffers.h"
#include "parallel.h"

#include <opencv2/imgproc.hpp>

namespace tessivo::engine {

QImage renderComicEffect(const QImage& image) {
    const int w = image.width(), h = image.height();
    if (w < 3 || h < 3) return image;
    const float s = std::max(4.0f, std::max(w, h) / 240.0f);
    const float sigma = 0.35f * s;

    cv::Mat L(h, w, CV_8UC1), Lb;
    parallelRows(h, [&](int b, int e) {
        for (int y = b; y < e; ++y) {
            const auto* in = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
            uchar* out = L.ptr<uchar>(y);
            for (int x = 0; x < w; ++x) {
                const uint32_t p = in[x];
                out[x] = uchar((77 * ((p >> 16) & 0xff) + 150 * ((p >> 8) & 0xff) + 29 * (p & 0xff) + 128) >> 8);
            }
        }
    });
    cv::GaussianBlur(L, Lb, cv::Size(0, 0), sigma, sigma, cv::BORDER_REPLICATE);

    QImage out = newImage(image.size(), image.format());
    if (out.isNull()) return {};
    // Sobel of a blurred unit step peaks near 8 / (σ √(2π)) × 255.
    const float edgeNorm = sigma * 2.5066f / (8.0f * 255.0f);
    const float invCell = 1.0f / (s * 1.41421356f);
    const float aa = 1.0f / s;
    parallelRows(h, [&](int b, int e) {
        std::vector<float> ink(static_cast<size_t>(w)), shade(static_cast<size_t>(w));
        for (int y = b; y < e; ++y) {
            const uchar* up = Lb.ptr<uchar>(std::max(0, y - 1));
            const uchar* mid = Lb.ptr<uchar>(y);
            const uchar* dn = Lb.ptr<uchar>(std::min(h - 1, y + 1));
            for (int x = 0; x < w; ++x) {
                const int xl = std::max(0, x - 1), xr = std::min(w - 1, x + 1);
                const int gx = (up[xr] + 2 * mid[xr] + dn[xr]) - (up[xl] + 2 * mid[xl] + dn[xl]);
                const int gy = (dn[xl] + 2 * dn[x] + dn[xr]) - (up[xl] + 2 * up[x] + up[xr]);
                const float score = std::sqrt(float(gx * gx + gy * gy)) * edgeNorm;
                const float edge = smoothstep(0.10f, 0.26f, score);

                const float D = 1.0f - mid[x] * (1.0f / 255.0f);
                const float u = (x + y) * invCell, v = (x - y) * invCell;
                const float du = u - std::nearbyint(u), dv = v - std::nearbyint(v);
                const float dist = std::sqrt(du * du + dv * dv);
                const float radius = std::sqrt(D * 0.318309886f);
                const float dot = smoothstep(radius + aa, radius - aa, dist) * smoothstep(0.25f, 0.85f, D);
                ink[size_t(x)] = 1.0f - edge;
                shade[size_t(x)] = 1.0f - 0.75f * dot;
            }
            const auto* in = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
            auto* o = reinterpret_cast<uint32_t*>(out.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const uint32_t p = in[x];
                const float r = ((p >> 16) & 0xff) / 255.0f, g = ((p >> 8) & 0xff) / 255.0f, bl = (p & 0xff) / 255.0f;
                const float Y = 0.299f * r + 0.587f * g + 0.114f * bl;
                const float k = ink[size_t(x)] * shade[size_t(x)];
                auto tone = [&](float c) {
                    const float sat = Y + (c - Y) * 1.5f;
                    return clamp01(((sat - 0.5f) * 1.125f + 0.54f) * k);
                };
                o[x] = (p & 0xff000000u) | (uint32_t(tone(r) * 255.0f + 0.5f) << 16) | (uint32_t(tone(g) * 255.0f + 0.5f) << 8) |
                       uint32_t(tone(bl) * 255.0f + 0.5f);
            }
        }
    });
    return out;
}

}  // namespace tessivo::engine
