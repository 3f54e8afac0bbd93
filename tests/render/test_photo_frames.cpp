// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of frames: window detection, rejected detections falling back, and a photo put into a
// frame.
#include "render/layers/decorations.h"
#include "support/test_support.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace tessivo;

namespace {

// An opaque frame of the given colour with a transparent window (pixel rectangle).
QImage frameFixture(QSize size, QRect window, QColor color = QColor(40, 60, 120)) {
    QImage frame(size, QImage::Format_ARGB32_Premultiplied);
    frame.fill(color);
    QPainter painter(&frame);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(window, Qt::transparent);
    painter.end();
    return frame;
}

void expectRectNear(const QRectF& actual, const QRectF& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
    EXPECT_NEAR(actual.width(), expected.width(), tolerance);
    EXPECT_NEAR(actual.height(), expected.height(), tolerance);
}

}  // namespace

TEST(FrameWindow, DetectsTheTransparentWindow) {
    const auto window = detectFrameWindow(frameFixture({200, 300}, QRect(20, 30, 160, 200)));
    ASSERT_TRUE(window);
    expectRectNear(*window, QRectF(0.1, 0.1, 0.8, 200.0 / 300));
}

TEST(FrameWindow, OpaqueCentreStillFindsTheWindowThroughTheRings) {
    // A badge over the middle of the window: the centre pixel is opaque.
    QImage frame = frameFixture({200, 200}, QRect(20, 20, 160, 160));
    QPainter painter(&frame);
    painter.fillRect(QRect(80, 80, 40, 40), Qt::red);
    painter.end();
    ASSERT_GT(qAlpha(frame.pixel(100, 100)), 32);
    const auto window = detectFrameWindow(frame);
    ASSERT_TRUE(window);
    expectRectNear(*window, QRectF(0.1, 0.1, 0.8, 0.8));
}

TEST(FrameWindow, AlmostTransparentCountsAsWindowAndTheFillStaysConnected) {
    // Alpha 32 is still window; a second transparent area not 4-connected to the first is not part of it.
    QImage frame = frameFixture({100, 100}, QRect(10, 10, 50, 80));
    QPainter painter(&frame);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(10, 10, 50, 10), QColor(0, 0, 0, 32));
    painter.fillRect(QRect(70, 10, 20, 80), Qt::transparent);
    painter.end();
    const auto window = detectFrameWindow(frame);
    ASSERT_TRUE(window);
    expectRectNear(*window, QRectF(0.1, 0.1, 0.5, 0.8));
}

TEST(FrameWindow, RejectedDetectionsGiveNothing) {
    EXPECT_FALSE(detectFrameWindow(QImage()));
    EXPECT_FALSE(detectFrameWindow(frameFixture({100, 100}, QRect())));  // fully opaque
    // 20 × 20 of 100 × 100 is 1/25 of the pixels: below 1/20.
    EXPECT_FALSE(detectFrameWindow(frameFixture({100, 100}, QRect(40, 40, 20, 20))));
    EXPECT_TRUE(detectFrameWindow(frameFixture({100, 100}, QRect(40, 40, 23, 23))));
}

TEST(FrameWindow, StyleWindowsAgreeWithTheTable) {
    expectRectNear(frameWindow(PhotoFrameStyle::none),
                   QRectF(0.02373887240356083, 0.01603206412825651, 0.9525222551928784, 0.9679358717434869));
    for (PhotoFrameStyle style : allCases<PhotoFrameStyle>()) {
        if (style == PhotoFrameStyle::none) continue;
        // Artwork windows are drawn to match the table; detection and fallback agree closely.
        expectRectNear(frameWindow(style), fallbackFrameWindow(style), 0.02);
    }
}

TEST(ApplyFrame, NoneOrNoArtworkReturnsThePhotoUnchanged) {
    const QImage photo = test::gradientPhoto(64, 48);
    EXPECT_EQ(applyFrame(photo, PhotoFrameStyle::none).cacheKey(), photo.cacheKey());
    EXPECT_EQ(applyFrame(photo, QImage(), QRectF(0.1, 0.1, 0.8, 0.8)).cacheKey(), photo.cacheKey());
}

TEST(ApplyFrame, FrameIsEnlargedSoThePhotoKeepsItsResolution) {
    struct Case {
        QSize frame, photo;
        QSize expected;
    };
    // Frame window (0.1, 0.1, 0.8, 0.8).
    const Case cases[] = {
        {{100, 150}, {800, 1200}, {1000, 1500}},  // window 80 × 120 grows 10× to the photo's size
        {{100, 150}, {400, 1200}, {1000, 1500}},  // the taller ratio decides
        {{100, 150}, {40, 60}, {100, 150}},       // never shrunk
        {{3000, 300}, {7200, 720}, {6000, 600}},  // would need 3×, capped at a longest side of 6000
        {{7000, 100}, {20, 20}, {7000, 100}},     // a frame already beyond the cap is not shrunk
    };
    for (const auto& c : cases) {
        const QRect window(c.frame.width() / 10, c.frame.height() / 10, c.frame.width() * 8 / 10, c.frame.height() * 8 / 10);
        const QImage framed = applyFrame(test::gradientPhoto(c.photo.width(), c.photo.height()), frameFixture(c.frame, window),
                                         QRectF(0.1, 0.1, 0.8, 0.8));
        EXPECT_EQ(framed.size(), c.expected) << c.frame.width() << "x" << c.frame.height() << " photo " << c.photo.width();
    }
}

TEST(ApplyFrame, PhotoIsAspectFilledIntoTheWindowUnderTheFrame) {
    const QImage frame = frameFixture({100, 100}, QRect(10, 10, 80, 80));
    // Left half red, right half blue, twice as wide as tall: filling a square window shows the middle half.
    QImage photo(400, 200, QImage::Format_RGB32);
    photo.fill(Qt::red);
    QPainter painter(&photo);
    painter.fillRect(QRect(200, 0, 200, 200), Qt::blue);
    painter.end();
    const QImage framed = applyFrame(photo, frame, QRectF(0.1, 0.1, 0.8, 0.8));
    // Enlarged 5× (the photo's width over the window's); the 400 × 400 window shows photo x 100…300.
    ASSERT_EQ(framed.size(), QSize(500, 500));
    EXPECT_EQ(QColor(framed.pixel(25, 250)), QColor(40, 60, 120));
    EXPECT_EQ(QColor(framed.pixel(60, 250)), QColor(Qt::red));
    EXPECT_EQ(QColor(framed.pixel(240, 250)), QColor(Qt::red));
    EXPECT_EQ(QColor(framed.pixel(260, 250)), QColor(Qt::blue));
    EXPECT_EQ(QColor(framed.pixel(440, 250)), QColor(Qt::blue));
    EXPECT_EQ(QColor(framed.pixel(100, 52)), QColor(Qt::red));  // the window's top row shows the photo
    EXPECT_EQ(QColor(framed.pixel(250, 45)), QColor(40, 60, 120));  // just above the window
}

TEST(ApplyFrame, TrimsNearWhiteAndTransparentMargins) {
    // 10 transparent pixels, then 10 near-white (247) pixels, then the dark frame, around the window.
    QImage frame(120, 120, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    QPainter painter(&frame);
    painter.fillRect(QRect(10, 10, 100, 100), QColor(247, 247, 247));
    painter.fillRect(QRect(20, 20, 80, 80), QColor(40, 60, 120));
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(30, 30, 60, 60), Qt::transparent);
    painter.end();
    const auto window = detectFrameWindow(frame);
    ASSERT_TRUE(window);
    const QImage framed = applyFrame(test::solidImage(60, 60, Qt::green), frame, *window);
    EXPECT_EQ(framed.size(), QSize(80, 80));
    EXPECT_EQ(QColor(framed.pixel(0, 0)), QColor(40, 60, 120));

    // Margins of different widths on each side, transparent and near-white mixed.
    QImage uneven(100, 80, QImage::Format_ARGB32_Premultiplied);
    uneven.fill(Qt::transparent);
    QPainter unevenPainter(&uneven);
    unevenPainter.fillRect(QRect(3, 0, 90, 80), QColor(250, 250, 250, 200));
    unevenPainter.fillRect(QRect(5, 2, 75, 71), QColor(40, 60, 120));
    unevenPainter.setCompositionMode(QPainter::CompositionMode_Source);
    unevenPainter.fillRect(QRect(20, 20, 40, 40), Qt::transparent);
    unevenPainter.end();
    EXPECT_EQ(applyFrame(test::solidImage(40, 40, Qt::green), uneven, QRectF(0.2, 0.25, 0.4, 0.5)).size(), QSize(75, 71));

    // An all-white result has no content: it stays uncropped.
    const QImage white = applyFrame(test::solidImage(60, 60, Qt::white), frameFixture({120, 120}, QRect(30, 30, 60, 60), Qt::white),
                                    QRectF(0.25, 0.25, 0.5, 0.5));
    EXPECT_EQ(white.size(), QSize(120, 120));
}
