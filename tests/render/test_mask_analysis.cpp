// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of mask geometry: foreground bounds, chamfer growth against brute force, connected parts
// and cancellation.
#include "render/masks/mask_analysis.h"
#include "test_mask_fixtures.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

using namespace tessivo;
using namespace tessivo::ImageComposer;
using tessivo::test::ByteMask;
using tessivo::test::maskFromRows;

namespace {

// Chamfer distance (10 orthogonal, 14 diagonal) to the nearest foreground pixel, by brute force.
int bruteChamfer(const ByteMask& m, int x, int y) {
    // Starts far above any chamfer distance these small masks can produce, so a mask with no
    // foreground reports every pixel as out of reach for any radius.
    int best = 1000000;
    for (int fy = 0; fy < m.height; ++fy)
        for (int fx = 0; fx < m.width; ++fx) {
            // Foreground is a byte of 128 or more (ByteMask::at), the same cut growMask applies
            // when it thresholds: 127 becomes 0 and 128 becomes 255.
            if (!m.at(fx, fy)) continue;
            const int dx = std::abs(fx - x), dy = std::abs(fy - y);
            // Diagonal steps cover the shorter axis and orthogonal steps the rest; for dx 3, dy 1
            // that is 14 × 1 + 10 × 2 = 34.
            best = std::min(best, 14 * std::min(dx, dy) + 10 * (std::max(dx, dy) - std::min(dx, dy)));
        }
    return best;
}

int countOn(const QByteArray& bytes) {
    int n = 0;
    // Counts only bytes of exactly 255, the value growMask writes for a selected pixel.
    for (char c : bytes) n += uchar(c) == 255;
    return n;
}

}  // namespace

TEST(MaskBounds, NormalisedBoundsOfForeground) {
    struct Case {
        ByteMask mask;
        QRectF expected;
    };
    // Bounds are divided by the mask's size: in the 4 × 3 case the two pixels span x 1…3 and y
    // 1…2, giving 1/4, 1/3, 2/4, 1/3.
    const Case cases[] = {
        {maskFromRows({"..", ".#"}), QRectF(0.5, 0.5, 0.5, 0.5)},  // a 2 × 2 mask still works
        {maskFromRows({"....", ".##.", "...."}), QRectF(0.25, 1.0 / 3, 0.5, 1.0 / 3)},
        {maskFromRows({"...", "..."}), QRectF(0, 0, 1, 1)},  // nothing selected
    };
    for (const auto& c : cases) {
        // maskBounds reads a Grayscale8 image, which ByteMask::image copies row by row from the
        // bytes.
        const QRectF r = maskBounds(c.mask.image());
        EXPECT_NEAR(r.x(), c.expected.x(), 1e-12);
        EXPECT_NEAR(r.y(), c.expected.y(), 1e-12);
        EXPECT_NEAR(r.width(), c.expected.width(), 1e-12);
        EXPECT_NEAR(r.height(), c.expected.height(), 1e-12);
    }
    // A null image gives the whole frame, the same as a mask with nothing selected.
    EXPECT_EQ(maskBounds(QImage()), QRectF(0, 0, 1, 1));
}

TEST(GrowMask, ThresholdsWithoutRadiusAndRejectsBadSizes) {
    // The four byte values sit on either side of the 128 threshold.
    ByteMask m{QByteArray("\x00\x7f\x80\xff", 4), 2, 2};
    EXPECT_EQ(growMask(m.pixels, 2, 2, 0), QByteArray("\x00\x00\xff\xff", 4));
    EXPECT_EQ(growMask(m.pixels, 2, 2, -3), QByteArray("\x00\x00\xff\xff", 4));
    // Six pixels are claimed but the buffer holds four, so the call gives an empty result rather
    // than reading past the end.
    EXPECT_TRUE(growMask(m.pixels, 3, 2, 1).isEmpty());
    EXPECT_TRUE(growMask(m.pixels, 0, 4, 1).isEmpty());
    EXPECT_TRUE(growMask({}, 0, 0, 1).isEmpty());
}

TEST(GrowMask, SinglePixelGrowsByChamferSteps) {
    // Radius 1 reaches the four orthogonal neighbours only (a diagonal step costs 14 > 10).
    struct Case {
        int radius;
        int expectedCount;
    };
    // Radius 3 allows distance 30: the centre, 12 orthogonal pixels, 4 at (1,1) costing 14, 8 at
    // (2,1) costing 24 and 4 at (2,2) costing 28 make 29.
    const Case cases[] = {{1, 5}, {2, 13}, {3, 29}};
    ByteMask m = tessivo::test::emptyMask(11, 11);
    // Row-major index of the centre (5, 5) in an 11-wide mask.
    m.pixels[5 * 11 + 5] = char(255);
    for (const auto& c : cases) EXPECT_EQ(countOn(growMask(m.pixels, 11, 11, c.radius)), c.expectedCount) << c.radius;
    const QByteArray one = growMask(m.pixels, 11, 11, 1);
    EXPECT_EQ(uchar(one[4 * 11 + 5]), 255);
    EXPECT_EQ(uchar(one[4 * 11 + 4]), 0);
}

TEST(GrowMask, MatchesBruteForceChamferDistance) {
    QRandomGenerator rng(7);
    for (int trial = 0; trial < 30; ++trial) {
        // Narrow and wide rows (long rows are scanned in several stretches at once).
        const bool wide = trial % 3 == 0;
        // Wide masks are 64 to 213 columns, narrow ones 1 to 17; heights are 1 to 13.
        ByteMask m = tessivo::test::emptyMask(wide ? 64 + rng.bounded(150) : 1 + rng.bounded(17), 1 + rng.bounded(13));
        const int density = wide ? 1 : 4;
        // Seeds are 200, above the threshold but not 255, and the background is random below 128,
        // so thresholding and growth are both checked.
        for (auto& c : m.pixels) c = rng.bounded(100) < density ? char(200) : char(rng.bounded(128));
        const int radius = 1 + rng.bounded(5);
        const QByteArray grown = growMask(m.pixels, m.width, m.height, radius);
        ASSERT_EQ(grown.size(), m.pixels.size());
        // Every pixel must be 255 exactly when some seed lies within a chamfer distance of 10 ×
        // radius.
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x)
                ASSERT_EQ(uchar(grown[y * m.width + x]) == 255, bruteChamfer(m, x, y) <= 10 * radius)
                    << "trial " << trial << " at " << x << "," << y;
    }
}

TEST(GrowMask, CancelledRunIsEmpty) {
    ByteMask m = tessivo::test::emptyMask(64, 64);
    CancellationToken cancel;
    // The token is cancelled before the calls, so both return empty at once.
    cancel.cancel();
    EXPECT_TRUE(growMask(m.pixels, 64, 64, 3, cancel).isEmpty());
    EXPECT_TRUE(maskComponents(m.pixels, 64, 64, cancel).empty());
}

TEST(MaskComponents, CornerTouchingPixelsAreOnePart) {
    const ByteMask m = maskFromRows({"##...",
                                     "##...",
                                     "..##.",
                                     "..##."});
    // Parts are 8-connected: the diagonal contact between (1,1) and (2,2) joins the two squares.
    const auto parts = maskComponents(m.pixels, m.width, m.height);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].pixels.size(), 8u);
    EXPECT_EQ(parts[0].pixels.front(), 0);  // discovery starts at the first pixel in reading order
    // Bounds are inclusive pixel coordinates.
    EXPECT_EQ((std::array{parts[0].minX, parts[0].minY, parts[0].maxX, parts[0].maxY}), (std::array{0, 0, 3, 3}));
}

TEST(MaskComponents, SpecksBelowTheMinimumSizeAreDropped) {
    // 200 × 200: minimum = max(96, ⌊40000 × 0.00018⌋ = 7, ⌊largest × 0.012⌋).
    ByteMask m = tessivo::test::emptyMask(200, 200);
    tessivo::test::fillRect(m, 10, 10, 100, 100);  // 10 000 pixels → minimum 120
    tessivo::test::fillRect(m, 150, 10, 11, 11);   // 121: kept
    tessivo::test::fillRect(m, 150, 40, 17, 7);    // 119: dropped
    m.pixels[190 * 200 + 190] = char(255);         // single pixel: dropped
    // Parts come back largest first.
    const auto parts = maskComponents(m.pixels, 200, 200);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].pixels.size(), 10000u);
    EXPECT_EQ(parts[1].pixels.size(), 121u);

    // A lone pixel is kept when it is the largest part.
    ByteMask lone = tessivo::test::emptyMask(300, 300);
    lone.pixels[150 * 300 + 20] = char(255);
    const auto single = maskComponents(lone.pixels, 300, 300);
    ASSERT_EQ(single.size(), 1u);
    // The index is row 150, column 20, as a row-major offset.
    EXPECT_EQ(single[0].pixels, std::vector<int>{150 * 300 + 20});
}

TEST(MaskComponents, AtMostEightLargestFirst) {
    ByteMask m = tessivo::test::emptyMask(200, 40);
    // Widths cycle 12, 13, 14 at a stride of 19, leaving gaps of at least 5 columns, so there are
    // ten separate parts; the minimum is max(96, ⌊8000 × 0.00018⌋ = 1, ⌊168 × 0.012⌋ = 2) = 96, so
    // all ten qualify and only the count limit drops two.
    for (int i = 0; i < 10; ++i) tessivo::test::fillRect(m, 2 + i * 19, 2, 12 + (i % 3), 12);
    const auto parts = maskComponents(m.pixels, 200, 40);
    ASSERT_EQ(parts.size(), 8u);
    for (size_t i = 1; i < parts.size(); ++i) EXPECT_GE(parts[i - 1].pixels.size(), parts[i].pixels.size());
    // The largest parts are the 14-wide ones, where i % 3 is 2.
    EXPECT_EQ(parts[0].pixels.size(), 14u * 12u);
    // A zero width with no bytes gives no parts.
    EXPECT_TRUE(maskComponents(QByteArray(), 0, 5).empty());
}
