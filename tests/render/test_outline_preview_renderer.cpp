// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the live outline renderer: only the newest request completes, cancel means no
// completion, and reduced renders.
#include "render/outlines/subject_stroke_preview_renderer.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QThread>

using namespace tessivo;

namespace {

// Collects every completion in call order, so a test can count completions and check which token
// finished.
struct Completions {
    QList<Token> tokens;
    QList<QImage> images;
    // Builds a solid-style request with a token from freshToken(), whose callback appends its
    // token and image here, keeping any extra completions visible.
    SubjectStrokePreviewRenderer::Request request(const QImage& mask, double width = 0.5) {
        return {freshToken(), mask, EditorStrokeStyle::solid, width, [this](const Token& t, const QImage& image) {
                    tokens.append(t);
                    images.append(image);
                }};
    }
};

}  // namespace

// Three requests are queued back to back; only the third may report back.
TEST(SubjectStrokePreviewRenderer, OnlyTheLatestRequestCompletes) {
    SubjectStrokePreviewRenderer renderer;
    Completions done;
    const QImage mask = tessivo::test::discMask(400, 300, 200, 150, 80);
    auto first = done.request(mask, 0.2);
    auto second = done.request(mask, 0.3);
    auto third = done.request(mask, 0.4);
    // The token is copied before the request is moved into the renderer.
    const Token latest = third.token;
    renderer.render(std::move(first), 0, false);
    renderer.render(std::move(second), 50, false);
    renderer.render(std::move(third), 20, false);
    // The test waits for the first completion, then spins 150 ms more so that a late completion of
    // an earlier request would still be counted.
    ASSERT_TRUE(tessivo::test::waitUntil([&] { return !done.tokens.isEmpty(); }));
    tessivo::test::spin(std::chrono::milliseconds(150));
    ASSERT_EQ(done.tokens.size(), 1);
    EXPECT_EQ(done.tokens.first(), latest);
    EXPECT_FALSE(done.images.first().isNull());
}

TEST(SubjectStrokePreviewRenderer, CancelMeansNoCompletion) {
    SubjectStrokePreviewRenderer renderer;
    Completions done;
    const QImage mask = tessivo::test::discMask(400, 300, 200, 150, 80);
    renderer.render(done.request(mask), 0, false);
    // Let the render finish on its thread so that its result is already queued, then cancel.
    QThread::msleep(300);
    renderer.cancel();
    tessivo::test::spin(std::chrono::milliseconds(200));
    EXPECT_TRUE(done.tokens.isEmpty());
    // The renderer keeps working afterwards.
    renderer.render(done.request(mask, 0.9), 10, false);
    EXPECT_TRUE(tessivo::test::waitUntil([&] { return done.tokens.size() == 1; }));
}

TEST(SubjectStrokePreviewRenderer, ReduceWorksOnASmallerMask) {
    SubjectStrokePreviewRenderer renderer;
    Completions done;
    renderer.render(done.request(tessivo::test::discMask(1600, 1200, 800, 600, 300)), 0, true);
    ASSERT_TRUE(tessivo::test::waitUntil([&] { return done.images.size() == 1; }));
    // The 1600 × 1200 mask rendered with the last argument true comes back at 640 × 480, 0.4 of
    // each side.
    EXPECT_EQ(done.images.first().size(), QSize(640, 480));
}
