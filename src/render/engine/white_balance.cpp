// SPDX-License-Identifier: GPL-3.0-or-later
// CITemperatureAndTint: white-balance adaptation.
//
// A white is given as (temperature in kelvin, tint). Its chromaticity lies on the Planckian
// (black-body) locus at that temperature, moved perpendicular to the locus in the CIE 1960 uv plane
// by tint / 3000 (positive tint: towards green). The effect re-renders the picture as if light of
// the target neutral's colour had been balanced to the neutral's colour: in linear sRGB, through
// XYZ, the Bradford cone responses are scaled by neutral / target (von Kries adaptation).
// A target with a higher temperature than the neutral (bluer light being balanced away) makes the
// picture warmer, a lower one cooler; a positive target tint makes it more magenta, a negative one
// greener. Equal neutral and target leave it unchanged.
#pragma GCC optimize("no-math-errno", "finite-math-only", "no-signed-zeros", "no-trapping-math")

#include "effects.h"

#include <array>

namespace tessivo::engine {

namespace {

using M3 = std::array<double, 9>;
using V3 = std::array<double, 3>;

M3 mul(const M3& a, const M3& b) {
    M3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[i * 3 + j] += a[i * 3 + k] * b[k * 3 + j];
    return r;
}
V3 mul(const M3& a, const V3& v) {
    return {a[0] * v[0] + a[1] * v[1] + a[2] * v[2], a[3] * v[0] + a[4] * v[1] + a[5] * v[2],
            a[6] * v[0] + a[7] * v[1] + a[8] * v[2]};
}
M3 inverse(const M3& m) {
    const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) + m[2] * (m[3] * m[7] - m[4] * m[6]);
    const double d = 1.0 / det;
    return {(m[4] * m[8] - m[5] * m[7]) * d, (m[2] * m[7] - m[1] * m[8]) * d, (m[1] * m[5] - m[2] * m[4]) * d,
            (m[5] * m[6] - m[3] * m[8]) * d, (m[0] * m[8] - m[2] * m[6]) * d, (m[2] * m[3] - m[0] * m[5]) * d,
            (m[3] * m[7] - m[4] * m[6]) * d, (m[1] * m[6] - m[0] * m[7]) * d, (m[0] * m[4] - m[1] * m[3]) * d};
}

// Linear sRGB (D65) to XYZ.
constexpr M3 kRgbToXyz{0.4124564, 0.3575761, 0.1804375, 0.2126729, 0.7151522, 0.0721750, 0.0193339, 0.1191920, 0.9503041};
// XYZ to Bradford cone responses.
constexpr M3 kBradford{0.8951, 0.2664, -0.1614, -0.7502, 1.7135, 0.0367, 0.0389, -0.0685, 1.0296};

// Planckian locus in CIE 1960 uv (Krystek's rational approximation, 1000 K … 15000 K).
void planckianUv(double t, double& u, double& v) {
    u = (0.860117757 + 1.54118254e-4 * t + 1.28641212e-7 * t * t) / (1.0 + 8.42420235e-4 * t + 7.08145163e-7 * t * t);
    v = (0.317398726 + 4.22806245e-5 * t + 4.20481691e-8 * t * t) / (1.0 - 2.89741816e-5 * t + 1.61456053e-7 * t * t);
}

V3 whiteXyz(double kelvin, double tint) {
    const QPointF xy = whiteChromaticity(kelvin, tint);
    return {xy.x() / xy.y(), 1.0, (1.0 - xy.x() - xy.y()) / xy.y()};
}

// The adaptation over a batch of colours, compiled for AVX2 and baseline.
TESSIVO_CLONES_FOR_AVX2 void adaptBatch(Rgb* c, int n, const Matrix3& m) {
    const float* a = m.m;
    for (int i = 0; i < n; ++i) {
        const Rgb l = srgbToLinear(c[i]);
        c[i] = linearToSrgb(Rgb{a[0] * l.r + a[1] * l.g + a[2] * l.b, a[3] * l.r + a[4] * l.g + a[5] * l.b,
                                a[6] * l.r + a[7] * l.g + a[8] * l.b});
    }
}

}  // namespace

QPointF whiteChromaticity(double kelvin, double tint) {
    const double t = std::clamp(kelvin, 1000.0, 25000.0);
    double u, v, u1, v1;
    planckianUv(t, u, v);
    planckianUv(t + 1.0, u1, v1);
    // Unit normal of the locus, pointing to its green side (larger v).
    double nu = -(v1 - v), nv = u1 - u;
    const double len = std::hypot(nu, nv);
    nu /= len;
    nv /= len;
    if (nv < 0) {
        nu = -nu;
        nv = -nv;
    }
    u += nu * tint / 3000.0;
    v += nv * tint / 3000.0;
    const double d = 2.0 * u - 8.0 * v + 4.0;
    return {3.0 * u / d, 2.0 * v / d};
}

Matrix3 temperatureTintMatrix(QPointF neutral, QPointF target) {
    const V3 from = mul(kBradford, whiteXyz(target.x(), target.y()));
    const V3 to = mul(kBradford, whiteXyz(neutral.x(), neutral.y()));
    const M3 scale{to[0] / from[0], 0, 0, 0, to[1] / from[1], 0, 0, 0, to[2] / from[2]};
    const M3 m = mul(inverse(kRgbToXyz), mul(inverse(kBradford), mul(scale, mul(kBradford, kRgbToXyz))));
    Matrix3 out;
    for (int i = 0; i < 9; ++i) out.m[i] = float(m[i]);
    return out;
}

Step temperatureAndTint(QPointF neutral, QPointF target) {
    Step s;
    s.key = QStringLiteral("temperatureAndTint(%1,%2,%3,%4)").arg(neutral.x()).arg(neutral.y()).arg(target.x()).arg(target.y());
    const Matrix3 m = temperatureTintMatrix(neutral, target);
    s.linearOutput = true;
    s.color = [m](Rgb* c, int n) { adaptBatch(c, n, m); };
    return s;
}

}  // namespace tessivo::engine
