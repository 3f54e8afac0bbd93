// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the animation curves: springs start at zero and settle, under-damped springs overshoot,
// timing curves follow their control points.
#include "ui/motion.h"

#include <gtest/gtest.h>

using tessivo::Motion;

TEST(Motion, SpringStartsAtZeroAndSettlesOnTarget) {
    struct Case { double response, damping; };
    for (const Case c : {Case{0.45, 0.88}, Case{0.42, 0.88}, Case{0.3, 1.0}, Case{0.5, 0.6}}) {
        EXPECT_DOUBLE_EQ(Motion::springValue(c.response, c.damping, 0), 0);
        const double settle = Motion::springSettleTime(c.response, c.damping);
        EXPECT_GT(settle, c.response * 0.5);
        EXPECT_NEAR(Motion::springValue(c.response, c.damping, settle), 1, 0.0011);
        EXPECT_EQ(Motion::springDuration(c.response, c.damping), int(std::lround(settle * 1000)));
    }
}

TEST(Motion, UnderdampedSpringOvershoots) {
    double peak = 0;
    for (double t = 0; t < 1; t += 0.005) peak = std::max(peak, Motion::springValue(0.5, 0.5, t));
    EXPECT_GT(peak, 1.1);
    double critical = 0;
    for (double t = 0; t < 1; t += 0.005) critical = std::max(critical, Motion::springValue(0.5, 1.0, t));
    EXPECT_LE(critical, 1.0);
}

TEST(Motion, TimingCurveFollowsControlPoints) {
    // The launch morph curve rises fast: (0.16, 0.84), (0.22, 1.0).
    EXPECT_GT(Motion::timingCurveValue(0.16, 0.84, 0.22, 1.0, 0.2), 0.7);
    EXPECT_NEAR(Motion::timingCurveValue(0.16, 0.84, 0.22, 1.0, 1.0), 1.0, 1e-6);
    // A linear curve stays linear.
    EXPECT_NEAR(Motion::timingCurveValue(1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3, 0.4), 0.4, 1e-3);
}
