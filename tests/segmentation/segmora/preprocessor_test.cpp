// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the preprocessor: centred fit, resize and pad, point transforms and mask inputs.
#include "segmentation/segmora/preprocessor.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace segmora;

// Checks that Preprocessor fits an image of any aspect into a square model canvas and normalises
// its pixels. The long side is scaled to the model size, the short side is centred with equal
// padding, and each channel is normalised. Point prompts are moved into canvas coordinates, and
// masks are resampled into a 256 × 256 decoder input. Each test builds its own Preprocessor, so no
// state is shared.
TEST(Preprocessor, CentredFit) {
    const Preprocessor pre(1024);
    struct Case {
        int w, h;
        float scale;
        int sw, sh;
        float padX, padY;
    } cases[] = {
        {4032, 3024, 1024.0f / 4032.0f, 1024, 768, 0, 128},
        {1000, 333, 1.024f, 1024, 340, 0, 342},
        {333, 1000, 1.024f, 340, 1024, 342, 0},
        {1000, 999, 1.024f, 1024, 1022, 0, 1},
        {3, 2, 1024.0f / 3.0f, 1024, 682, 0, 171},
    };
    for (const auto& c : cases) {
        const TransformParams p = pre.computeTransform(c.w, c.h);
        EXPECT_FLOAT_EQ(p.scale, c.scale);
        // The scaled sizes truncate. For 4032 × 3024 the scale is 1024/4032, the height becomes
        // 768 and padY is (1024 − 768)/2 = 128. For 1000 × 333 the height is 333 · 1.024 = 340.99,
        // which truncates to 340, so padY is (1024 − 340)/2 = 342.
        EXPECT_EQ(int(p.scale * float(c.w)), c.sw) << c.w << "x" << c.h;
        EXPECT_EQ(int(p.scale * float(c.h)), c.sh) << c.w << "x" << c.h;
        // Padding is compared exactly because it is half of a whole-pixel difference. An odd
        // difference is possible, as the 1023 case below shows: (1023 − 340)/2 = 341.5.
        EXPECT_EQ(p.padX, c.padX);
        EXPECT_EQ(p.padY, c.padY);
        EXPECT_EQ(p.originalWidth, c.w);
        EXPECT_EQ(p.modelSize, 1024);
    }
    // An odd difference leaves a half pixel of padding.
    EXPECT_EQ(Preprocessor(1023).computeTransform(1000, 333).padY, float(1023 - 340) * 0.5f);
}

// A 200 × 100 image on a 64 canvas gets scale 0.32 and a scaled height of 32. That gives padY =
// 16, so image rows run from 16 to 47.
TEST(Preprocessor, ResizeAndPadCentresOnBlackAndNormalises) {
    const Preprocessor pre(64);
    const QImage source = tessivo::test::solidImage(200, 100, Qt::red);
    const auto prepared = pre.preprocess(source);
    ASSERT_EQ(prepared.pixels.shape(), (std::vector<int64_t>{3, 64, 64}));
    EXPECT_EQ(prepared.params.padY, 16);
    const std::vector<float> v = prepared.pixels.toFloatVector();
    // The tensor is planar channel, row, column: channel c starts at c · 64 · 64, then the layout
    // is row-major within the plane.
    auto at = [&](int c, int y, int x) { return v[size_t(c) * 64 * 64 + size_t(y) * 64 + x]; };
    // Padding rows are black: (0 − mean) / std; image rows are pure red.
    EXPECT_FLOAT_EQ(at(0, 5, 30), (0 - 123.675f) * (1 / 58.395f));
    EXPECT_FLOAT_EQ(at(0, 32, 30), (255 - 123.675f) * (1 / 58.395f));
    EXPECT_FLOAT_EQ(at(1, 32, 30), (0 - 116.28f) * (1 / 57.12f));
    EXPECT_FLOAT_EQ(at(2, 60, 30), (0 - 103.53f) * (1 / 57.375f));
    // Row 47 is the last image row and row 48 is the first bottom padding row, so the boundary
    // falls exactly where padY predicts.
    EXPECT_FLOAT_EQ(at(0, 47, 0), at(0, 32, 30));
    EXPECT_FLOAT_EQ(at(0, 48, 0), at(0, 5, 30));

    // Translucent pixels are drawn over the black canvas.
    QImage translucent(200, 100, QImage::Format_ARGB32);
    // A fully transparent red pixel must normalise like black, so the colour under zero alpha is
    // ignored. Index 32 · 64 + 30 is channel 0, row 32, column 30.
    translucent.fill(QColor(255, 0, 0, 0));
    EXPECT_FLOAT_EQ(pre.preprocess(translucent).pixels.toFloatVector()[32 * 64 + 30], (0 - 123.675f) * (1 / 58.395f));
    translucent.fill(QColor(255, 0, 0, 128));
    // At alpha 128 the red channel reads 128, which is red composited over the black canvas.
    EXPECT_FLOAT_EQ(pre.preprocess(translucent).pixels.toFloatVector()[32 * 64 + 30], (128 - 123.675f) * (1 / 58.395f));

    // The two failures name different stages: a null image fails in resize-and-pad through
    // preprocess and in bitmap-context creation through imageToArray. Both are prefixed
    // "Preprocessing failed:".
    try {
        pre.preprocess(QImage());
        FAIL();
    } catch (const SamError& e) {
        EXPECT_EQ(e.description(), "Preprocessing failed: Failed to resize and pad image");
    }
    try {
        pre.imageToArray(QImage());
        FAIL();
    } catch (const SamError& e) {
        EXPECT_EQ(e.description(), "Preprocessing failed: Failed to create bitmap context");
    }
}

// Points map as x · scale + padX and y · scale + padY. For 1000 × 333, padX is 0 and padY is 342,
// so (100, 10) becomes (102.4, 352.24).
TEST(Preprocessor, TransformPointsAndDefaultPoint) {
    const Preprocessor pre(1024);
    const TransformParams p = pre.computeTransform(1000, 333);
    auto [coords, labels] = pre.transformPoints({{100, 10, SamPointLabel::positive}, {0, 0, SamPointLabel::negative}}, p);
    EXPECT_EQ(coords.shape(), (std::vector<int64_t>{1, 2, 2}));
    // The expected values are formed in double and rounded once to float, because the comparison
    // is exact. The output shape is {1, points, 2}, and positive maps to 1, negative to 0.
    EXPECT_EQ(coords.toFloatVector(), (std::vector<float>{float(100 * double(1.024f)), float(10 * double(1.024f) + 342), 0, 342}));
    EXPECT_EQ(labels.toFloatVector(), (std::vector<float>{1, 0}));
    // With no points, the prompt is one point at the canvas centre (512, 512) with label −1.
    auto [c0, l0] = pre.transformPoints({}, p);
    EXPECT_EQ(c0.toFloatVector(), (std::vector<float>{512, 512}));
    EXPECT_EQ(l0.toFloatVector(), (std::vector<float>{-1}));
}

TEST(Preprocessor, MaskToInputSamplesLogitsThenAlpha) {
    const Preprocessor pre(1024);
    SamMask mask;
    mask.width = 512;
    mask.height = 128;
    mask.alpha.assign(512 * 128, 0);
    mask.alpha[size_t(64) * 512 + 2 * 10] = 255;  // row ⌊0.5·128⌋ = 64, column ⌊2·10⌋ = 20
    // The 512 × 128 mask is sampled at output index times source size over 256. Output row 128
    // reads source row 64, and output column 10 reads source column 20. Alpha 255 becomes 1.0.
    std::vector<float> v = pre.maskToInput(mask).toFloatVector();
    EXPECT_EQ(v.size(), 256u * 256u);
    EXPECT_EQ(v[128 * 256 + 10], 1.0f);
    EXPECT_EQ(v[128 * 256 + 11], 0.0f);
    // When logits are present they take the place of alpha. The pixel set by alpha 255 now reads
    // −3.
    mask.logits = std::vector<float>(512 * 128, -3.0f);
    v = pre.maskToInput(mask).toFloatVector();
    EXPECT_EQ(v[128 * 256 + 10], -3.0f);
    // A mask whose buffers are shorter than its size reads 0 outside them.
    mask.logits.reset();
    mask.alpha.resize(10);
    v = pre.maskToInput(mask).toFloatVector();
    EXPECT_EQ(v[255 * 256 + 255], 0.0f);
}
