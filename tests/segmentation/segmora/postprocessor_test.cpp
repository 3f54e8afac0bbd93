// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the postprocessor: masks at the fit size best first, stable ordering, alpha ramps,
// padding removal and input layouts.
#include "segmentation/segmora/postprocessor.h"
#include "segmentation/segmora/preprocessor.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace segmora;

namespace {

// [1, c, h, w] where channel i is filled with the value values[i].
MultiArray channels(const std::vector<float>& values, int64_t h = 256, int64_t w = 256) {
    // Every channel is a constant plane, so any pixel of a returned mask shows which channel it
    // came from.
    std::vector<float> data;
    for (float v : values) data.insert(data.end(), size_t(h * w), v);
    return MultiArray::fromFloats({1, int64_t(values.size()), h, w}, data);
}

MultiArray scores(const std::vector<float>& s) { return MultiArray::fromFloats({1, int64_t(s.size())}, s); }

// returnLogits exposes each mask's raw values for checking, and maxMasks caps how many masks are
// returned.
SamOptions logitsOptions(bool multimask = true, int maxMasks = 3) {
    SamOptions o;
    o.multimaskOutput = multimask;
    o.maxMasks = maxMasks;
    o.returnLogits = true;
    return o;
}

}  // namespace

TEST(Postprocessor, PhotoMasksComeBackAtFitSizeBestFirst) {
    const Postprocessor post(1024);
    // A 4032×3024 photo fits 1024 wide at height 1024 · 3024 / 4032 = 768. The scores sort to
    // 0.95, 0.95, 0.9; the tie keeps channel 2 before channel 3, and the cap of 3 drops channel 0.
    const TransformParams p = Preprocessor(1024).computeTransform(4032, 3024);
    const MultiArray masks = channels({0, 1, 2, 3});
    SamResult r = post.process(masks, scores({0.5f, 0.9f, 0.95f, 0.95f}), p, logitsOptions());
    ASSERT_EQ(r.masks.size(), 3u);
    EXPECT_EQ(r.scores, (std::vector<float>{0.95f, 0.95f, 0.9f}));
    const float expectedChannel[] = {2, 3, 1};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(r.masks[i].width, 1024);
        EXPECT_EQ(r.masks[i].height, 768);
        EXPECT_NEAR((*r.masks[i].logits)[1000], expectedChannel[i], 1e-4);
        EXPECT_EQ(r.masks[i].cgImage.size(), QSize(1024, 768));
    }
    // Without multimask output only one mask comes back, and the test expects channel 2, the first
    // of the best scores.
    r = post.process(masks, scores({0.5f, 0.9f, 0.95f, 0.95f}), p, logitsOptions(false));
    ASSERT_EQ(r.masks.size(), 1u);
    EXPECT_NEAR((*r.masks[0].logits)[0], 2, 1e-4);
    // maxMasks 0 returns no masks at all, even with four scored channels.
    EXPECT_EQ(post.process(masks, scores({1, 2, 3, 4}), p, logitsOptions(true, 0)).masks.size(), 0u);
}

TEST(Postprocessor, StableScoreOrder) {
    const Postprocessor post(64);
    const TransformParams p = Preprocessor(64).computeTransform(64, 64);
    // Ties keep input order: indices 1 and 2 both score 0.95, so 1 precedes 2, and index 0 at 0.9
    // comes last.
    const SamResult r = post.process(channels({0, 1, 2}, 64, 64), scores({0.9f, 0.95f, 0.95f}), p, logitsOptions());
    ASSERT_EQ(r.masks.size(), 3u);
    EXPECT_EQ((*r.masks[0].logits)[0], 1);
    EXPECT_EQ((*r.masks[1].logits)[0], 2);
    EXPECT_EQ((*r.masks[2].logits)[0], 0);
    EXPECT_EQ(Postprocessor::sortedIndices({0.9f, 0.95f, 0.95f}, 3), (std::vector<int>{1, 2, 0}));
}

TEST(Postprocessor, AlphaRampAndHardThreshold) {
    struct Case {
        float logit, threshold;
        int alpha;
    } cases[] = {
        {0.0f, 0.0f, 127}, {0.01f, 0.0f, 128}, {-100.0f, 0.0f, 0}, {100.0f, 0.0f, 255},
        {0.5f, 0.5f, 0},   {0.5001f, 0.5f, 255}, {0.3f, -1.0f, 146},
    };
    // With threshold 0 or −1, the expected alphas match 255·σ(logit) truncated: 255·σ(0.3) ≈ 146.5
    // gives 146. With threshold 0.5 the result is hard: 0.5 gives 0 and 0.5001 gives 255.
    for (const auto& c : cases) EXPECT_EQ(int(Postprocessor::alphaOf(c.logit, c.threshold)), c.alpha) << c.logit;
    // The mask image is the blue of the mask scaled by coverage, premultiplied, alpha last.
    const uint8_t alpha[2] = {255, 128};
    // At alpha 128, each colour channel is scaled by 128/255, so 30, 144 and 255 become 15, 72 and
    // 128.
    const QImage image = Postprocessor::maskImage(alpha, 2, 1, 30, 144, 255);
    EXPECT_EQ(image.format(), QImage::Format_RGBA8888_Premultiplied);
    const uint8_t* px = image.constScanLine(0);
    EXPECT_EQ(std::vector<int>(px, px + 8), (std::vector<int>{30, 144, 255, 255, 15, 72, 128, 128}));
    // A 0×0 request still yields a 1×1 image.
    EXPECT_EQ(Postprocessor::maskImage(alpha, 0, 0, 1, 2, 3).size(), QSize(1, 1));
}

TEST(Postprocessor, PaddingRemovalStartsAtTheFitOffset) {
    // Full-resolution logits (H > 256) are only cropped: a 1000×333 photo starts at row 342.
    const Postprocessor post(1024);
    // 333 · 1.024 ≈ 340.99 is truncated to a height of 340, and (1024 − 340) / 2 = 342 is the
    // first kept row.
    const TransformParams p = Preprocessor(1024).computeTransform(1000, 333);
    std::vector<float> rows(size_t(1024) * 1024);
    // Each row holds its own index, so the first and last logits of the crop reveal which rows
    // were kept.
    for (int y = 0; y < 1024; ++y) std::fill_n(rows.begin() + y * 1024, 1024, float(y));
    const SamResult r = post.process(MultiArray::fromFloats({1, 1, 1024, 1024}, rows), scores({1}), p, logitsOptions());
    ASSERT_EQ(r.masks.size(), 1u);
    EXPECT_EQ(r.masks[0].width, 1024);
    EXPECT_EQ(r.masks[0].height, 340);
    EXPECT_EQ((*r.masks[0].logits)[0], 342);
    EXPECT_EQ(r.masks[0].logits->back(), 342 + 339);
    // A mask grid that is not the model size is left as it is.
    const SamResult small = post.process(channels({1}, 300, 400), scores({1}), p, logitsOptions());
    // A 400×300 grid matches neither 256 nor the model size, so it keeps its own size.
    EXPECT_EQ(small.masks[0].width, 400);
    EXPECT_EQ(small.masks[0].height, 300);
}

TEST(Postprocessor, LayoutsAndTypes) {
    const TransformParams p = Preprocessor(256).computeTransform(256, 256);
    // Masks along the batch axis: [3, 1, 64, 64].
    std::vector<float> batch;
    // Scores 0.1, 0.3, 0.2 along the batch axis put batch 1 (value 6) first and batch 0 (value 5)
    // last.
    for (float v : {5.0f, 6.0f, 7.0f}) batch.insert(batch.end(), 64 * 64, v);
    SamResult r = Postprocessor(256).process(MultiArray::fromFloats({3, 1, 64, 64}, batch), scores({0.1f, 0.3f, 0.2f}), p,
                                             logitsOptions());
    ASSERT_EQ(r.masks.size(), 3u);
    EXPECT_NEAR((*r.masks[0].logits)[77], 6, 1e-4);
    EXPECT_NEAR((*r.masks[2].logits)[77], 5, 1e-4);

    // The 2×2 grid layout: mask i from quadrant i of channel i.
    std::vector<float> grid(size_t(3) * 256 * 256, 0);
    // Writes a 128×128 block of value v at (qx, qy) in channel c. The quadrants are top-left,
    // top-right and bottom-left, and every other cell stays 0.
    auto quadrant = [&](int c, int qx, int qy, float v) {
        for (int y = qy; y < qy + 128; ++y)
            for (int x = qx; x < qx + 128; ++x) grid[size_t(c) * 65536 + y * 256 + x] = v;
    };
    quadrant(0, 0, 0, 1);
    quadrant(1, 128, 0, 2);
    quadrant(2, 0, 128, 3);
    r = Postprocessor(256, true).process(MultiArray::fromFloats({1, 3, 256, 256}, grid), scores({0.3f, 0.2f, 0.1f}), p,
                                         logitsOptions());
    ASSERT_EQ(r.masks.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR((*r.masks[i].logits)[128 * 256 + 128], float(i + 1), 1e-4);

    // Half-precision logits and a non-finite score.
    std::vector<uint16_t> halves(64 * 64, 0x3C00);  // 1.0
    // Strides {4096, 4096, 64, 1} describe a dense layout. The NaN score is expected to come back
    // as 0 while the half-precision logits still read as 1.
    const MultiArray half = MultiArray::wrap({1, 1, 64, 64}, {4096, 4096, 64, 1}, ElementType::float16, halves.data(), nullptr);
    r = Postprocessor(256).process(half, scores({NAN}), p, logitsOptions());
    ASSERT_EQ(r.masks.size(), 1u);
    EXPECT_EQ(r.masks[0].score, 0.0f);
    EXPECT_NEAR((*r.masks[0].logits)[100], 1.0f, 1e-4);

    // Fewer scores than masks: only the scored masks are returned.
    r = Postprocessor(256).process(channels({1, 2, 3}, 64, 64), scores({0.5f}), p, logitsOptions());
    // One score for three masks yields one mask.
    EXPECT_EQ(r.masks.size(), 1u);
}

TEST(Postprocessor, ShapeErrors) {
    const Postprocessor post(256);
    const TransformParams p = Preprocessor(256).computeTransform(256, 256);
    // A rank-3 tensor is rejected as not 4D, and a rank-5 one as an invalid shape. Both messages
    // carry the "Postprocessing failed: " prefix of SamError.
    const std::pair<MultiArray, const char*> cases[] = {
        {MultiArray::zeros({1, 4, 256}), "Postprocessing failed: Expected 4D mask tensor, got shape: [1, 4, 256]"},
        {MultiArray::zeros({1, 1, 2, 64, 64}), "Postprocessing failed: Invalid mask shape: [1, 1, 2, 64, 64]"},
    };
    for (const auto& [masks, text] : cases) {
        try {
            post.process(masks, scores({1}), p, {});
            ADD_FAILURE() << text;
        } catch (const SamError& e) {
            EXPECT_EQ(e.description(), text);
        }
    }
}
