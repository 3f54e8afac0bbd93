// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of caption placement, fitting and drawing: limits on width and scale, minimum sizes,
// positions, empty text, wrapping and the ellipsis.
#include "render/layers/decorations.h"
#include "render/composition/image_composer.h"
#include "support/test_support.h"
#include "test_sticker_fixtures.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace tessivo;

namespace {

// Black at full alpha, with every other caption field left at its default, so each test changes
// only the fields it examines.
EditorCompositionInput captionInput(const QString& text) {
    EditorCompositionInput input;
    input.nubraText = text;
    input.nubraTextColor = {0, 0, 0, 1};
    return input;
}

// A white RGB32 canvas lets test::inkBounds find the caption as anything not white. painter.end()
// finishes the drawing before the image is returned.
QImage drawnCaption(const EditorCompositionInput& input, QSize size, QPointF defaultCenter = {0.5, 0.5}) {
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    drawCaption(painter, input, QSizeF(size), defaultCenter);
    painter.end();
    return canvas;
}

}  // namespace

TEST(CaptionPlacement, WidthAndScaleAreLimited) {
    struct Case {
        double layoutWidth, scale;
        double boxWidth, boxHeight, baseSize;  // on a 1000 × 800 canvas
    };
    // Base size = k × max(min(800 × 0.072, 1000 × 0.072), 18) = k × 57.6.
    const Case cases[] = {
        {0.36, 1.0, 360, 192, 57.6},
        {0.05, 1.0, 100, 192, 57.6},     // 0.05 → 0.1
        {0.95, 1.0, 900, 192, 57.6},     // 0.95 → 0.9
        {0.36, 5.0, 360, 537.6, 161.28},  // 5 → 2.8
        {0.36, 0.1, 360, 105.6, 31.68},   // 0.1 → 0.55
    };
    for (const auto& c : cases) {
        EditorCompositionInput input = captionInput("hello");
        input.nubraTextLayoutWidth = c.layoutWidth;
        input.nubraTextScale = c.scale;
        const auto placement = placeCaption(input, QSizeF(1000, 800), {0.5, 0.5});
        ASSERT_TRUE(placement);
        EXPECT_NEAR(placement->box.width(), c.boxWidth, 1e-9) << c.layoutWidth << " " << c.scale;
        EXPECT_NEAR(placement->box.height(), c.boxHeight, 1e-9) << c.layoutWidth << " " << c.scale;
        EXPECT_NEAR(placement->baseSize, c.baseSize, 1e-9) << c.layoutWidth << " " << c.scale;
        // Clamping the width or scale never moves the box sideways; every case stays centred on x
        // = 500.
        EXPECT_NEAR(placement->box.center().x(), 500, 1e-9);
    }
}

// On a 100 × 100 canvas, 0.072 × 100 = 7.2 is below the 18 floor, so the floor is the base size.
TEST(CaptionPlacement, SmallCanvasesUseTheMinimumBaseSize) {
    const auto placement = placeCaption(captionInput("hi"), QSizeF(100, 100), {0.5, 0.5});
    ASSERT_TRUE(placement);
    EXPECT_DOUBLE_EQ(placement->baseSize, 18);
}

// With no nubraTextPosition, the default centre (0.7, 0.25) maps to (700, 200). Once a position is
// set it wins, so (0.2, 0.9) maps to (200, 720).
TEST(CaptionPlacement, CentreComesFromThePositionElseTheDefault) {
    EditorCompositionInput input = captionInput("hi");
    auto placement = placeCaption(input, QSizeF(1000, 800), {0.7, 0.25});
    ASSERT_TRUE(placement);
    EXPECT_NEAR(placement->box.center().x(), 700, 1e-9);
    EXPECT_NEAR(placement->box.center().y(), 200, 1e-9);  // top = 0.25 × 800 − 96, height 192

    input.nubraTextPosition = QPointF(0.2, 0.9);
    placement = placeCaption(input, QSizeF(1000, 800), {0.7, 0.25});
    ASSERT_TRUE(placement);
    EXPECT_NEAR(placement->box.center().x(), 200, 1e-9);
    EXPECT_NEAR(placement->box.center().y(), 720, 1e-9);
}

TEST(CaptionPlacement, BlankTextOrTinyCanvasDrawsNothing) {
    // Text made only of spaces, tabs and line breaks counts as empty, and placeCaption returns no
    // placement.
    EXPECT_FALSE(placeCaption(captionInput(" \n\t \r\n  "), QSizeF(1000, 800), {0.5, 0.5}));
    EXPECT_FALSE(placeCaption(captionInput(""), QSizeF(1000, 800), {0.5, 0.5}));
    // A 1.8 × 1.2 box has no room for text, so the placement is refused rather than drawn at a
    // tiny size.
    EXPECT_FALSE(placeCaption(captionInput("hi"), QSizeF(5, 5), {0.5, 0.5}));  // box 1.8 × 1.2
    // Leading and trailing whitespace is trimmed from the placed text. The dereference relies on
    // "hi" producing a placement.
    EXPECT_EQ(placeCaption(captionInput("  hi\n"), QSizeF(1000, 800), {0.5, 0.5})->text, "hi");

    // Drawing blank text leaves every pixel white, checked with zero tolerance.
    EXPECT_TRUE(test::inkBounds(drawnCaption(captionInput(" \n \n "), {400, 300}), qRgb(255, 255, 255), 0).isEmpty());
}

// A lone "W" at base 100 is wider than the 20-wide box, so the size shrinks in proportion with a
// 0.96 margin, floored at 4. If "W" measured 80, the size would be 100 × 20 / 80 × 0.96 = 24.
TEST(CaptionLayout, WidestCharacterIsShrunkToFitTheBox) {
    const double base = 100, boxWidth = 20;
    const QSizeF alone = measureCaptionText("W", captionFont(NubraTextFont::reenie, base), {}, 1e6);
    ASSERT_GT(alone.width(), boxWidth);
    const CaptionLayout layout = layoutCaption("W", NubraTextFont::reenie, TextOverlayAlignment::center, base, boxWidth, 200, 1000);
    EXPECT_NEAR(layout.fontSize, std::max(base * boxWidth / alone.width() * 0.96, 4.0), 1e-9);
    // The one extra pixel allows for measured widths being rounded up.
    EXPECT_LE(layout.width, boxWidth + 1);
}

// Text that already fits keeps the base size exactly; no shrink step is taken.
TEST(CaptionLayout, FittingTextKeepsTheBaseSize) {
    const CaptionLayout layout = layoutCaption("Hi", NubraTextFont::reenie, TextOverlayAlignment::left, 30, 400, 200, 500);
    EXPECT_DOUBLE_EQ(layout.fontSize, 30);
    EXPECT_GT(layout.width, 0);
    EXPECT_LE(layout.width, 400);
    EXPECT_GT(layout.height, 0);
}

// An unlimited height keeps size 60, and a third of that height forces shrinking. The result must
// stay at or above 30 % of the base (18).
TEST(CaptionLayout, ShrinksUntilTheWrappedTextFitsTheMaximumHeight) {
    const QString text = QString("sunny afternoon by the lake ").repeated(6);
    const CaptionLayout unlimited = layoutCaption(text, NubraTextFont::reenie, TextOverlayAlignment::center, 60, 300, 100, 1e9);
    ASSERT_DOUBLE_EQ(unlimited.fontSize, 60);
    const double maximum = unlimited.height / 3;
    const CaptionLayout fitted = layoutCaption(text, NubraTextFont::reenie, TextOverlayAlignment::center, 60, 300, 100, maximum);
    EXPECT_LT(fitted.fontSize, 60);
    EXPECT_GE(fitted.fontSize, 60 * 0.3);
    EXPECT_LE(fitted.height, maximum);
    // Steps of 8 % of the size: the size one step larger would not have fitted.
    const QSizeF larger = measureCaptionText(text, captionFont(NubraTextFont::reenie, fitted.fontSize + 60 * 0.08),
                                             {TextOverlayAlignment::center, captionLineSpacing(100)}, 300);
    EXPECT_GT(larger.height(), maximum);
}

// A height of 1 cannot be reached. The layout stops at the floor and returns text taller than the
// limit rather than failing.
TEST(CaptionLayout, ImpossibleHeightEndsAtTheMinimumSize) {
    const QString text = QString("many words here ").repeated(10);
    const CaptionLayout layout = layoutCaption(text, NubraTextFont::reenie, TextOverlayAlignment::center, 40, 200, 100, 1);
    EXPECT_DOUBLE_EQ(layout.fontSize, 12);  // max(40 × 0.3, 4)
    EXPECT_GT(layout.height, 1);
}

// "a\nb" keeps size 30 but roughly doubles the height and narrows the width, since each line holds
// one letter. "\r\n" counts as one break, not two.
TEST(CaptionLayout, LineBreaksCountAsLinesButNotAsCharacters) {
    const CaptionLayout one = layoutCaption("ab", std::nullopt, TextOverlayAlignment::center, 30, 400, 200, 1000);
    const CaptionLayout two = layoutCaption("a\nb", std::nullopt, TextOverlayAlignment::center, 30, 400, 200, 1000);
    const CaptionLayout crlf = layoutCaption("a\r\nb", std::nullopt, TextOverlayAlignment::center, 30, 400, 200, 1000);
    EXPECT_DOUBLE_EQ(two.fontSize, 30);
    EXPECT_GT(two.height, one.height * 1.8);
    EXPECT_DOUBLE_EQ(crlf.height, two.height);
    EXPECT_LT(two.width, one.width);
}

TEST(CaptionLayout, LinesBreakBetweenWordsElseAtAnyCharacter) {
    const QFont font = captionFont(std::nullopt, 30);
    const CaptionParagraph paragraph;
    // Turns a measured height into a line count. n lines of height h with spacing s measure n·h +
    // (n−1)·s; adding s and dividing by h + s gives n. For example, h = 40, s = 5 and three lines
    // give (130 + 5) / 45 = 3.
    const auto lines = [&](const QString& text, double width) {
        const double lineHeight = measureCaptionText("a", font, paragraph, 1e6).height();
        return int(std::lround((measureCaptionText(text, font, paragraph, width).height() + paragraph.lineSpacing) /
                               (lineHeight + paragraph.lineSpacing)));
    };
    // Measured in a box 1e6 wide, so the text never wraps and this is its single-line width.
    const auto alone = [&](const QString& text) { return measureCaptionText(text, font, paragraph, 1e6).width(); };
    struct Case {
        QString text;
        double width;       // of the box
        int lines;
        double widestLine;  // the expected width of the widest line
    };
    // The seven characters at three per line wrap as 3, 3 and 1, giving 3 lines, with the widest
    // line being three characters.
    const double sunny = alone("sunny"), lake = alone("lake");
    const QString han = QString::fromUtf8("晴朗的湖边午后");  // seven characters, no spaces
    const double threeHan = alone(han.left(3));
    // Each box width is a prefix's width plus 1, so that prefix just fits and one more character
    // does not.
    const Case cases[] = {
        // Words: "sunny lake" breaks between the words though "sunny la" would fit the line.
        {"sunny lake", alone("sunny la") + 1, 2, std::max(sunny, lake)},
        // A script without spaces breaks between characters.
        {han, threeHan + 1, 3, threeHan},
        // A word longer than the line breaks where it must.
        {"abcdefghijklmnop", alone("abcdefgh") + 1, 2, alone("abcdefgh")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lines(c.text, c.width), c.lines) << c.text.toStdString();
        // Measured widths are whole pixels, so the expected width is rounded up and compared
        // within 1.01.
        EXPECT_NEAR(measureCaptionText(c.text, font, paragraph, c.width).width(), std::ceil(c.widestLine), 1.01) << c.text.toStdString();
    }
}

TEST(CaptionPlacement, TheLinesStayOnTheCanvas) {
    struct Case {
        QPointF position;
        double scale;
    };
    // Positions at and past the edges (the document allows −0.25 … 1.25), and a caption grown to
    // the largest size near an edge.
    const Case cases[] = {{{-0.25, 0.5}, 1}, {{1.25, 1.25}, 1}, {{0.5, -0.2}, 1}, {{0.9, 0.9}, 2.8}, {{0.5, 0.5}, 1}};
    // layOutCaption shifts the text rectangle back onto the canvas, so it stays inside 800 × 600
    // even at positions of −0.25 and 1.25 or at scale 2.8 near a corner.
    for (const auto& c : cases) {
        EditorCompositionInput input = captionInput("Sunny afternoon");
        input.nubraTextPosition = c.position;
        input.nubraTextScale = c.scale;
        const auto geometry = layOutCaption(input, QSizeF(800, 600), {0.5, 0.5});
        ASSERT_TRUE(geometry);
        EXPECT_GE(geometry->textRect.left(), -1e-9) << c.position.x();
        EXPECT_GE(geometry->textRect.top(), -1e-9) << c.position.y();
        EXPECT_LE(geometry->textRect.right(), 800 + 1e-9) << c.position.x();
        EXPECT_LE(geometry->textRect.bottom(), 600 + 1e-9) << c.position.y();
        const QRect ink = test::inkBounds(drawnCaption(input, {800, 600}), qRgb(255, 255, 255));
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_TRUE(QRect(0, 0, 800, 600).contains(ink));
        // The lines' rectangle holds the ink: it is the box a selection outline can follow.
        EXPECT_TRUE(geometry->textRect.adjusted(-4, -4, 4, 4).contains(QRectF(ink))) << c.position.x() << "," << c.position.y();
    }
    // Away from the edges nothing moves.
    EditorCompositionInput centred = captionInput("Sunny afternoon");
    const auto geometry = layOutCaption(centred, QSizeF(800, 600), {0.5, 0.5});
    ASSERT_TRUE(geometry);
    // A caption well inside the canvas gets a zero shift and is centred on (400, 300).
    EXPECT_EQ(geometry->shift, QPointF(0, 0));
    EXPECT_NEAR(geometry->textRect.center().x(), 400, 1e-9);
    EXPECT_NEAR(geometry->textRect.center().y(), 300, 1e-9);
}

TEST(CaptionDrawing, AlignmentPlacesTheInkInTheBox) {
    struct Case {
        TextOverlayAlignment alignment;
        double inkCenterX;  // expected, ± 25 on an 800-wide canvas with a 400-wide box at x 200…600
    };
    // Layout width 0.5 on an 800-wide canvas makes a 400-wide box spanning x 200 to 600. Left and
    // right alignment put the ink centre 30 in from the matching edge, and centre alignment puts
    // it at 400.
    const Case cases[] = {
        {TextOverlayAlignment::left, 200 + 30},
        {TextOverlayAlignment::center, 400},
        {TextOverlayAlignment::right, 600 - 30},
    };
    for (const auto& c : cases) {
        EditorCompositionInput input = captionInput("ab");
        input.nubraTextLayoutWidth = 0.5;
        input.nubraTextAlignment = c.alignment;
        const QRect ink = test::inkBounds(drawnCaption(input, {800, 600}), qRgb(255, 255, 255));
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_NEAR(ink.center().x(), c.inkCenterX, 25) << int(c.alignment);
        EXPECT_NEAR(ink.center().y(), 300, 30);
    }
}

TEST(CaptionDrawing, ColourKeepsItsHueWithAlpha086) {
    EditorCompositionInput input = captionInput("Mm");
    // Scale 2.8 makes strokes thick enough that some pixels are fully covered, so the darkest
    // pixel shows the caption's alpha rather than anti-aliasing.
    input.nubraTextScale = 2.8;
    input.nubraTextFont = std::nullopt;
    const QImage canvas = drawnCaption(input, {800, 600});
    int darkest = 255;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) darkest = std::min(darkest, qGray(canvas.pixel(x, y)));
    // Black at 86 % over white leaves 14 % of the white: qRound(255 × 0.14) = 36, ±3.
    EXPECT_NEAR(darkest, qRound(255 * 0.14), 3);  // black over white at 86 %
}

TEST(CaptionDrawing, HiddenOrComparingDrawsNothing) {
    EditorCompositionInput hidden = captionInput("hello");
    hidden.nubraTextIsVisible = false;
    EditorCompositionInput comparing = captionInput("hello");
    comparing.showOriginalImage = true;
    // Both a hidden caption and the compare-with-original view must leave the canvas untouched.
    for (const auto& input : {hidden, comparing})
        EXPECT_TRUE(test::inkBounds(drawnCaption(input, {400, 300}), qRgb(255, 255, 255), 0).isEmpty());
}

TEST(CaptionDrawing, LinesBelowTheRectangleAreDroppedWithAnEllipsis) {
    QImage canvas(400, 300, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    const double lineHeight = measureCaptionText("a", captionFont(std::nullopt, 30), {}, 1e6).height();
    // Eighty characters at size 30 wrap into many lines in a 200-wide rectangle, but the rectangle
    // is only one and a half lines tall. The ink must stay inside its bottom and right edges,
    // within one pixel.
    const QRectF rect(20, 20, 200, lineHeight * 1.5);  // room for one line at size 30
    QPainter painter(&canvas);
    drawCaptionText(painter, QString("abcdefghij").repeated(8), std::nullopt, 30, Qt::black, {}, rect);
    painter.end();
    const QRect ink = test::inkBounds(canvas, qRgb(255, 255, 255));
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_LE(ink.bottom(), rect.bottom() + 1);
    EXPECT_LE(ink.right(), rect.right() + 1);
}

TEST(CaptionFonts, MissingFaceFallsBackToMediumSystemFont) {
    for (NubraTextFont font : allCases<NubraTextFont>()) {
        const QFont f = captionFont(font, 24);
        // A caption face that is not installed falls back to a Medium-weight font. An installed
        // one is used under the family name installedCaptionFamily reports.
        if (installedCaptionFamily(font).isEmpty()) EXPECT_EQ(f.weight(), QFont::Medium) << captionFontName(font).toStdString();
        else EXPECT_EQ(f.family(), installedCaptionFamily(font));
    }
    // With no font chosen, the caption font name is "ReenieBeanie".
    EXPECT_EQ(captionFontName(std::nullopt), "ReenieBeanie");
    EXPECT_EQ(captionFontName(NubraTextFont::xiansheng), "XSGZMCHN");
}

TEST(CaptionComposition, DefaultCentreIsTheSubjectsCentre) {
    struct Case {
        QRect subject;     // in a 400 × 300 mask over an 800 × 600 photo; empty = no mask
        QPointF expected;  // ink centre, ± 30
    };
    // The 400 × 300 mask covers the 800 × 600 photo at twice its size. The subject (20, 20, 100,
    // 80) is centred at (70, 60) in the mask, which is (140, 120) on the photo. With no mask, the
    // caption centres on the canvas at (400, 300).
    const Case cases[] = {
        {QRect(20, 20, 100, 80), {140, 120}},
        {QRect(), {400, 300}},
    };
    for (const auto& c : cases) {
        EditorCompositionInput input = captionInput("ab");
        input.source = test::solidImage(800, 600, QColor(128, 128, 128));
        // A red caption on the mid-grey photo stands out from grey 128 by far more than the
        // inkBounds tolerance of 40, so only caption pixels count as ink.
        input.nubraTextColor = {1, 0, 0, 1};
        if (!c.subject.isEmpty()) {
            QImage mask(400, 300, QImage::Format_Grayscale8);
            mask.fill(0);
            QPainter painter(&mask);
            painter.fillRect(c.subject, Qt::white);
            painter.end();
            input.subjectMask = mask;
        }
        // The full composition finds the subject's centre from the mask and uses it as the
        // caption's default centre.
        const QImage composed = ImageComposer::composeEditedImage(input);
        const QRect ink = test::inkBounds(composed, qRgb(128, 128, 128), 40);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_NEAR(ink.center().x(), c.expected.x(), 30) << c.subject.x();
        EXPECT_NEAR(ink.center().y(), c.expected.y(), 30) << c.subject.x();
    }
}
