// SPDX-License-Identifier: GPL-3.0-or-later
// The spring position formula, its settle time, and timing curves as easing curves.
#include "motion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessivo {

double Motion::springValue(double response, double zeta, double t) {
    if (t <= 0) return 0;
    // The response is floored at 1 ms so that omega stays finite.
    const double omega = 2 * std::numbers::pi / std::max(response, 1e-3);
    zeta = std::clamp(zeta, 0.0, 1.0);
    // Near critical damping, omegaD tends to zero and would divide the sine term, so the
    // critically damped closed form is used; zeta above 1 is clamped to it.
    if (zeta >= 0.9999) return 1 - std::exp(-omega * t) * (1 + omega * t);
    const double omegaD = omega * std::sqrt(1 - zeta * zeta);
    // At t = 0 this gives 1 − 1·(1 + 0) = 0.
    return 1 - std::exp(-zeta * omega * t) * (std::cos(omegaD * t) + zeta * omega / omegaD * std::sin(omegaD * t));
}

double Motion::springSettleTime(double response, double zeta) {
    double t = 0;
    const double step = response / 200;
    double lastOutside = 0;
    // There are 4000 samples of response/200, covering 20 × response seconds; a response of 0.4
    // gives 2 ms steps over 8 s.
    for (int i = 0; i < 4000; ++i, t += step)
        if (std::abs(springValue(response, zeta, t) - 1) > 0.001) lastOutside = t;
    return lastOutside + step;
}

int Motion::springDuration(double response, double zeta) {
    // Seconds become rounded milliseconds, so 0.3456 gives 346.
    return int(std::lround(springSettleTime(response, zeta) * 1000));
}

QEasingCurve Motion::timingCurve(double x1, double y1, double x2, double y2) {
    // The segment starts at the implicit (0,0) and ends at (1,1).
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

double Motion::timingCurveValue(double x1, double y1, double x2, double y2, double x) {
    // Progress outside 0…1 is clamped first.
    return timingCurve(x1, y1, x2, y2).valueForProgress(std::clamp(x, 0.0, 1.0));
}

}  // namespace tessivo
