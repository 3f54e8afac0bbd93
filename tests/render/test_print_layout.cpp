// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of prints: the paper, window and kept part for photos of every shape, the saved file of
// the composition (the window's part at its true proportions, framed at the photo's resolution),
// the offset that chooses the part kept, and documents from before prints saving the whole photo.
#include "render/composition/image_composer.h"
#include "render/layers/decorations.h"
#include "render/layers/print_layout.h"
#include "print_fixtures.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace tessivo;
using test::markerBounds;
using test::markerPhoto;
using test::markerRoundness;

namespace {

EditorCompositionInput printInput(const QImage& photo, PhotoFrameStyle frame, QPointF offset = {0.5, 0.5}) {
    EditorCompositionInput input;
    input.source = photo;
    input.frameStyle = frame;
    input.printOffset = offset;
    return input;
}

double aspect(QSizeF size) { return size.width() / size.height(); }

// The window of a saved framed print, in its pixels.
QRect windowPixels(const QImage& framed, PhotoFrameStyle frame, bool landscape) {
    const QRectF w = frameWindow(frame, landscape);
    return QRectF(w.x() * framed.width(), w.y() * framed.height(), w.width() * framed.width(), w.height() * framed.height())
        .toAlignedRect()
        .adjusted(2, 2, -2, -2)
        .intersected(framed.rect());
}

}  // namespace

TEST(PrintLayout, ShapeDecidesOrientationWindowAndKeptPart) {
    struct Case {
        QSizeF photo;
        bool landscape;
        double windowAspect;
        QRectF crop;
    };
    const Case cases[] = {
        {{1600, 900}, true, 16.0 / 9, {0, 0, 1, 1}},          // a webcam keeps its whole picture
        {{1200, 900}, true, 4.0 / 3, {0, 0, 1, 1}},
        {{1000, 1000}, false, 1, {0, 0, 1, 1}},               // square: portrait paper
        {{900, 1600}, false, 9.0 / 16, {0, 0, 1, 1}},
        {{2400, 600}, true, 16.0 / 9, {(1 - 4.0 / 9) / 2, 0, 4.0 / 9, 1}},  // a panorama: centred 16:9
        {{600, 2400}, false, 9.0 / 16, {0, (1 - 4.0 / 9) / 2, 1, 4.0 / 9}},  // a long screenshot: centred 9:16
    };
    for (const auto& c : cases) {
        const PrintLayout layout = printLayout(c.photo, PhotoFrameStyle::none, {0.5, 0.5});
        EXPECT_EQ(layout.landscape, c.landscape) << c.photo.width();
        EXPECT_NEAR(aspect(layout.window.size()), c.windowAspect, 1e-9);
        EXPECT_NEAR(layout.crop.x(), c.crop.x(), 1e-9);
        EXPECT_NEAR(layout.crop.y(), c.crop.y(), 1e-9);
        EXPECT_NEAR(layout.crop.width(), c.crop.width(), 1e-9);
        EXPECT_NEAR(layout.crop.height(), c.crop.height(), 1e-9);
        // The plain paper: 8 points around the window, inside the 337 × 499 box.
        EXPECT_NEAR(layout.paper.width() - layout.window.width(), 16, 1e-9);
        EXPECT_LE(layout.paper.width(), 337 + 1e-9);
        EXPECT_LE(layout.paper.height(), 499 + 1e-9);
    }
}

TEST(PrintLayout, FramedPaperHasTheArtworkProportionsOfThePhotoOrientation) {
    for (PhotoFrameStyle frame : allCases<PhotoFrameStyle>()) {
        if (frame == PhotoFrameStyle::none) continue;
        for (const bool landscape : {false, true}) {
            const QSizeF photo = landscape ? QSizeF(1600, 900) : QSizeF(900, 1200);
            const PrintLayout layout = printLayout(photo, frame, {0.5, 0.5});
            ASSERT_EQ(layout.landscape, landscape);
            EXPECT_NEAR(aspect(layout.paper), landscape ? 4.0 / 3 : 3.0 / 4, 1e-6) << rawValue(frame).toStdString();
            // The window on the paper is the artwork's window, and the kept part has its proportions.
            const QRectF w = frameWindow(frame, landscape);
            EXPECT_NEAR(layout.window.width() / layout.paper.width(), w.width(), 1e-9);
            EXPECT_NEAR(aspect(QSizeF(layout.crop.width() * photo.width(), layout.crop.height() * photo.height())),
                        aspect(layout.window.size()), 1e-6);
            // The landscape artwork's detected window agrees with the derived fallback.
            EXPECT_NEAR(w.x(), fallbackFrameWindow(frame, landscape).x(), 0.02);
            EXPECT_NEAR(w.width(), fallbackFrameWindow(frame, landscape).width(), 0.02);
            EXPECT_NEAR(w.height(), fallbackFrameWindow(frame, landscape).height(), 0.02);
        }
    }
}

TEST(PrintLayout, OffsetChoosesThePartKeptAndIsClamped) {
    const QSizeF panorama(2400, 600);
    EXPECT_NEAR(printCropRect(panorama, 16.0 / 9, {0, 0.5}).x(), 0, 1e-12);
    EXPECT_NEAR(printCropRect(panorama, 16.0 / 9, {1, 0.5}).right(), 1, 1e-12);
    EXPECT_NEAR(printCropRect(panorama, 16.0 / 9, {-3, 0.5}).x(), 0, 1e-12);
    EXPECT_NEAR(printCropRect(panorama, 16.0 / 9, {7, 0.5}).right(), 1, 1e-12);
    // The axis on which the photo fits is not moved.
    EXPECT_EQ(printCropRect(panorama, 16.0 / 9, {0.5, 0}).y(), 0);
    // Degenerate sizes still give a part inside the image of at least one pixel.
    EXPECT_EQ(printCropPixels(QSize(20000, 2), printCropRect(QSizeF(20000, 2), 16.0 / 9, {0.5, 0.5})), QRect(9998, 0, 4, 2));
    EXPECT_EQ(printCropPixels(QSize(1, 1), printCropRect(QSizeF(1, 1), 3.0 / 4, {0.5, 0.5})), QRect(0, 0, 1, 1));
}

// Every shape, with and without a frame: the saved file is the window's part at its true
// proportions, and the marker in the middle of the photo stays a circle.
TEST(PrintComposition, SavedFileIsTheWindowAtItsTrueProportionsForEveryShape) {
    for (const auto& shape : test::photoShapes) {
        const QImage photo = markerPhoto(shape.width, shape.height);
        const QSizeF size(shape.width, shape.height);
        for (PhotoFrameStyle frame : {PhotoFrameStyle::none, PhotoFrameStyle::frame2, PhotoFrameStyle::frame6}) {
            SCOPED_TRACE(std::string(shape.name) + " " + rawValue(frame).toStdString());
            const QImage saved = ImageComposer::composeEditedImage(printInput(photo, frame));
            ASSERT_FALSE(saved.isNull());
            const PrintLayout layout = printLayout(size, frame, {0.5, 0.5});
            const QRect kept = printCropPixels(photo.size(), layout.crop);
            QRect window = saved.rect();
            if (frame == PhotoFrameStyle::none) {
                EXPECT_EQ(saved.size(), kept.size());  // the photo's own resolution, nothing enlarged
            } else {
                EXPECT_NEAR(aspect(saved.size()), aspect(layout.paper), 0.01);
                EXPECT_GE(std::max(saved.width(), saved.height()), smallestFramedSide - 1);
                EXPECT_LE(std::max(saved.width(), saved.height()), largestFramedSide);
                window = windowPixels(saved, frame, layout.landscape);
            }
            // The window's proportions in the file are the paper's.
            if (frame != PhotoFrameStyle::none || kept.width() > 8) {
                EXPECT_NEAR(aspect(QSizeF(frame == PhotoFrameStyle::none ? saved.size() : window.size())),
                            aspect(layout.window.size()), aspect(layout.window.size()) * 0.03);
            }
            if (std::min(shape.width, shape.height) < 100) continue;  // too small to hold a marker
            const auto marker = markerBounds(saved, window);
            ASSERT_TRUE(marker);
            EXPECT_NEAR(markerRoundness(*marker), 1.0, 0.02);
            // Centred offset: the marker is in the middle of the window.
            EXPECT_NEAR(marker->center().x(), window.center().x(), window.width() * 0.02 + 2);
            EXPECT_NEAR(marker->center().y(), window.center().y(), window.height() * 0.02 + 2);
        }
    }
}

TEST(PrintComposition, OffsetKeepsTheChosenEndOfAPanorama) {
    const QImage photo = markerPhoto(2400, 600);
    const QImage left = ImageComposer::composeEditedImage(printInput(photo, PhotoFrameStyle::none, {0, 0.5}));
    const QImage right = ImageComposer::composeEditedImage(printInput(photo, PhotoFrameStyle::none, {1, 0.5}));
    ASSERT_EQ(left.size(), QSize(1067, 600));
    ASSERT_EQ(right.size(), QSize(1067, 600));
    EXPECT_EQ(left.pixel(0, 300), photo.pixel(0, 300));
    EXPECT_EQ(right.pixel(1066, 300), photo.pixel(2399, 300));
    // The marker in the middle (x 1050…1350) only just reaches into either end.
    const auto cut = markerBounds(left);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->right(), 1067);
    EXPECT_LT(cut->width(), 20);
    const auto rightCut = markerBounds(right);
    ASSERT_TRUE(rightCut);
    EXPECT_EQ(rightCut->left(), 0);
    EXPECT_LT(rightCut->width(), 20);
}

TEST(PrintComposition, FramedCaptureIsDrawnAtItsOwnResolution) {
    // A 1280 × 720 capture in a frame: the window holds the photo pixel for pixel (before, the
    // photo was enlarged 2.7× into a 1800 × 2400 portrait card).
    const QImage photo = markerPhoto(1280, 720);
    const QImage saved = ImageComposer::composeEditedImage(printInput(photo, PhotoFrameStyle::frame1));
    const QRect window = windowPixels(saved, PhotoFrameStyle::frame1, true);
    EXPECT_GT(saved.width(), saved.height());
    EXPECT_NEAR(window.height() + 4, 720, 8);
    EXPECT_LT(saved.width(), 1600);
}

TEST(PrintComposition, StickerNearTheWindowEdgeIsCutAsOnThePaper) {
    // A panorama whose window keeps its middle: a sticker on the left end is not in the file.
    EditorCompositionInput input = printInput(test::solidImage(2400, 600, Qt::darkGreen), PhotoFrameStyle::none);
    PhotoSticker sticker;
    sticker.imageOverride = test::solidImage(100, 100, Qt::red);
    sticker.center = {0.05, 0.5};
    sticker.scale = 0.1;
    input.stickers = {sticker};
    EXPECT_FALSE(markerBounds(ImageComposer::composeEditedImage(input)));
    input.stickers[0].center = {0.5, 0.5};
    const auto marker = markerBounds(ImageComposer::composeEditedImage(input));
    ASSERT_TRUE(marker);
    EXPECT_NEAR(marker->width(), 240, 2);  // 0.1 of the photo's width, as the paper draws it
}

TEST(PrintComposition, DocumentWithoutPrintOffsetSavesAsBefore) {
    // Stored documents from before prints: the whole photo unframed, the portrait frame by aspect
    // fill when framed (the earlier composition, unchanged).
    EditorCompositionInput input = printInput(markerPhoto(1600, 900), PhotoFrameStyle::none);
    input.printOffset.reset();
    EXPECT_EQ(ImageComposer::composeEditedImage(input).size(), QSize(1600, 900));
    input.frameStyle = PhotoFrameStyle::frame2;
    EXPECT_EQ(ImageComposer::composeEditedImage(input).size(),
              applyFrame(markerPhoto(1600, 900), PhotoFrameStyle::frame2).size());
}
