// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the Nubra styles: the artwork filling the subject's box on white, aspect fill, the
// swapped artwork of styles 3 and 4, and the grown mask.
#include "render/assets/assets.h"
#include "render/composition/image_composer.h"
#include "render/layers/nubra.h"
#include "support/test_support.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace tessivo;

namespace {

// 100 × 100 artwork: left half red, right half blue.
QImage twoColourArtwork() {
    QImage art(100, 100, QImage::Format_RGB32);
    art.fill(Qt::red);
    QPainter painter(&art);
    painter.fillRect(QRect(50, 0, 50, 100), Qt::blue);
    painter.end();
    return art;
}

QImage greyMask(int w, int h, const std::vector<std::pair<QPoint, uchar>>& values) {
    QImage mask(w, h, QImage::Format_Grayscale8);
    mask.fill(0);
    for (const auto& [p, v] : values) mask.scanLine(p.y())[p.x()] = v;
    return mask;
}

}  // namespace

TEST(NubraStyleImage, ArtworkFillsTheSubjectsBoundingBoxOnWhite) {
    // Subject = right half of a 200 × 100 photo: the artwork (scaled 1×) covers x 100…200.
    QImage mask(200, 100, QImage::Format_Grayscale8);
    mask.fill(0);
    QPainter painter(&mask);
    painter.fillRect(QRect(100, 0, 100, 100), Qt::white);
    painter.end();
    const QImage style = nubraStyleImage(twoColourArtwork(), mask, 200, 100);
    ASSERT_EQ(style.size(), QSize(200, 100));
    EXPECT_FALSE(style.hasAlphaChannel());
    EXPECT_EQ(QColor(style.pixel(50, 50)), QColor(Qt::white));
    EXPECT_EQ(QColor(style.pixel(110, 50)), QColor(Qt::red));
    EXPECT_EQ(QColor(style.pixel(190, 50)), QColor(Qt::blue));
}

TEST(NubraStyleImage, ArtworkIsAspectFilledAndCentredOnTheBox) {
    // A 40-wide, 80-tall subject box at x 20: the square artwork grows to 80 × 80, centred on x 40.
    QImage mask(100, 100, QImage::Format_Grayscale8);
    mask.fill(0);
    QPainter painter(&mask);
    painter.fillRect(QRect(20, 10, 40, 80), Qt::white);
    painter.end();
    const QImage style = nubraStyleImage(twoColourArtwork(), mask, 100, 100);
    EXPECT_EQ(QColor(style.pixel(5, 50)), QColor(Qt::red));    // overflow left of the box (x 0…40 red)
    EXPECT_EQ(QColor(style.pixel(45, 50)), QColor(Qt::blue));
    EXPECT_EQ(QColor(style.pixel(90, 50)), QColor(Qt::white));  // beyond the artwork
}

TEST(NubraStyleImage, NothingForNoneMissingArtworkOrEmptyCanvas) {
    const QImage mask = test::discMask(50, 50, 25, 25, 10);
    EXPECT_TRUE(nubraStyleImage(NubraStyle::none, mask, 50, 50).isNull());
    EXPECT_TRUE(nubraStyleImage(QImage(), mask, 50, 50).isNull());
    EXPECT_TRUE(nubraStyleImage(twoColourArtwork(), mask, 0, 50).isNull());
    EXPECT_TRUE(nubraStyleImage(twoColourArtwork(), mask, 50, -1).isNull());
}

TEST(NubraStyleImage, ThirdAndFourthStylesDrawEachOthersArtwork) {
    EXPECT_EQ(nubraArtworkName(NubraStyle::style1), "Nubra_style1");
    EXPECT_EQ(nubraArtworkName(NubraStyle::style2), "Nubra_style2");
    EXPECT_EQ(nubraArtworkName(NubraStyle::style3), "Nubra_style4");
    EXPECT_EQ(nubraArtworkName(NubraStyle::style4), "Nubra_style3");
    if (!Assets::exists("Nubra_style3") || !Assets::exists("Nubra_style4")) GTEST_SKIP() << "Nubra artwork not built";
    const QImage mask = test::discMask(120, 90, 60, 45, 30);
    const QImage style3 = nubraStyleImage(NubraStyle::style3, mask, 120, 90);
    EXPECT_EQ(style3, nubraStyleImage(Assets::image("Nubra_style4"), mask, 120, 90));
    EXPECT_NE(style3, nubraStyleImage(Assets::image("Nubra_style3"), mask, 120, 90));
}

TEST(GrownMask, EveryNonZeroNeighbourGrowsTheMask) {
    // A single pixel of value 1 at (2, 2) and one of 200 in the corner (5, 5) of a 6 × 6 mask.
    const QImage mask = greyMask(6, 6, {{QPoint(2, 2), 1}, {QPoint(5, 5), 200}});
    const QImage grown = grownMask(mask);
    ASSERT_EQ(grown.format(), QImage::Format_Grayscale8);
    const uchar expected[6][6] = {
        {0, 0, 0, 0, 0, 0},
        {0, 255, 255, 255, 0, 0},
        {0, 255, 1, 255, 0, 0},  // the non-zero pixel keeps its value
        {0, 255, 255, 255, 0, 0},
        {0, 0, 0, 0, 255, 0},    // the interior neighbour of the corner grows, the border ones do not
        {0, 0, 0, 0, 0, 200},
    };
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(grown.constScanLine(y)[x], expected[y][x]) << x << "," << y;
}

TEST(GrownMask, EmptyTinyAndNullMasks) {
    const QImage empty = greyMask(6, 6, {});
    const QImage grownEmpty = grownMask(empty);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(grownEmpty.constScanLine(y)[x], 0);

    const QImage thin = greyMask(2, 8, {{QPoint(0, 3), 255}});
    EXPECT_EQ(grownMask(thin).cacheKey(), thin.cacheKey());
    EXPECT_TRUE(grownMask(QImage()).isNull());
}

TEST(GrownMask, KeepsTheMasksScaleAndIsCached) {
    QImage mask = greyMask(8, 8, {{QPoint(4, 4), 255}});
    mask.setDevicePixelRatio(2);
    const QImage first = grownMask(mask);
    EXPECT_DOUBLE_EQ(first.devicePixelRatio(), 2);
    EXPECT_EQ(grownMask(mask).cacheKey(), first.cacheKey());
    ImageComposer::releaseCaches();
    EXPECT_NE(grownMask(mask).cacheKey(), first.cacheKey());
}

TEST(NubraComposition, StyleCoversOnlyTheGrownSilhouette) {
    if (!Assets::exists("Nubra_style1")) GTEST_SKIP() << "Nubra artwork not built";
    EditorCompositionInput input;
    input.source = test::gradientPhoto(200, 100);
    QImage mask(200, 100, QImage::Format_Grayscale8);
    mask.fill(0);
    QPainter painter(&mask);
    painter.fillRect(QRect(100, 0, 100, 100), Qt::white);
    painter.end();
    input.subjectMask = mask;

    input.nubraStyle = NubraStyle::style1;
    const QImage styled = ImageComposer::renderEditorPreview(input).preview;
    ASSERT_EQ(styled.size(), QSize(200, 100));
    // Nubra switches colour keep off: the photo stays in colour left of the subject's grown edge.
    const QImage photo = input.source.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < 100; y += 9) {
        for (int x = 0; x < 98; x += 7) EXPECT_EQ(styled.pixel(x, y), photo.pixel(x, y)) << x << "," << y;
        EXPECT_EQ(styled.pixel(150, y), nubraStyleImage(NubraStyle::style1, mask, 200, 100).pixel(150, y)) << y;
    }
    // The one-pixel growth: the column just left of the subject shows the artwork too.
    EXPECT_EQ(styled.pixel(99, 50), nubraStyleImage(NubraStyle::style1, mask, 200, 100).pixel(99, 50));
}

TEST(NubraStyleImage, ArtworkCoversEverythingTheGrownMaskShows) {
    // A subject with a soft edge (value 60) around its core: the edge and the growth lie outside the
    // core's bounds, and must still show artwork rather than the white canvas.
    QImage mask(60, 40, QImage::Format_Grayscale8);
    mask.fill(0);
    QPainter painter(&mask);
    painter.fillRect(QRect(18, 8, 24, 24), QColor(60, 60, 60));
    painter.fillRect(QRect(21, 11, 18, 18), Qt::white);
    painter.end();
    const QImage red = test::solidImage(50, 50, Qt::red);
    const QImage style = nubraStyleImage(red, mask, 60, 40);
    const QImage grown = grownMask(mask);
    int shown = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            if (!grown.constScanLine(y)[x]) continue;
            ++shown;
            EXPECT_EQ(QColor(style.pixel(x, y)), QColor(Qt::red)) << x << "," << y;
        }
    EXPECT_EQ(shown, 26 * 26);
}
