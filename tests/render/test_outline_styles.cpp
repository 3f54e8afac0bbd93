// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the subject outline styles: line width, distance from the subject, degenerate input, the
// cache and every style drawing around the subject.
#include "render/composition/image_composer.h"
#include "render/masks/mask_analysis.h"
#include "render/outlines/outline_style.h"
#include "render/outlines/outlines.h"
#include "test_mask_fixtures.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>

using namespace tessivo;
using tessivo::test::ByteMask;

namespace {

// Every style that draws something; EditorStrokeStyle::none is left out because it renders
// nothing.
const EditorStrokeStyle kDrawnStyles[] = {EditorStrokeStyle::dash,         EditorStrokeStyle::solid,
                                          EditorStrokeStyle::dotDash,      EditorStrokeStyle::orangeDouble,
                                          EditorStrokeStyle::blueDouble,   EditorStrokeStyle::flower,
                                          EditorStrokeStyle::star,         EditorStrokeStyle::heart};

// Alpha of one pixel, which is 0 wherever the outline left the image transparent.
int alphaAt(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)); }

// Centres of the fully covered blobs of an outline image (8-connected, alpha 255).
QList<QPointF> opaqueBlobCentres(const QImage& image) {
    // Flood fill with an explicit stack over fully opaque pixels; `label` marks pixels already
    // taken into a blob.
    const int w = image.width(), h = image.height();
    std::vector<int> label(size_t(w) * h, 0);
    QList<QPointF> centres;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Starts a new blob only at an opaque pixel that no earlier blob has claimed.
            if (label[size_t(y) * w + x] || qAlpha(image.pixel(x, y)) < 255) continue;
            std::vector<QPoint> stack{{x, y}};
            // Labelling on push rather than on pop keeps a pixel from entering the stack twice.
            label[size_t(y) * w + x] = 1;
            double sx = 0, sy = 0;
            int n = 0;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                sx += p.x(), sy += p.y(), ++n;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = p.x() + dx, ny = p.y() + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h || label[size_t(ny) * w + nx]) continue;
                        if (qAlpha(image.pixel(nx, ny)) < 255) continue;
                        label[size_t(ny) * w + nx] = 1;
                        stack.push_back({nx, ny});
                    }
            }
            // The mean pixel index plus 0.5 is the blob's centre in image coordinates; a single
            // pixel at (3, 4) gives (3.5, 4.5).
            centres.append(QPointF(sx / n + 0.5, sy / n + 0.5));
        }
    return centres;
}

}  // namespace

// The solid line as drawn: its gap from the subject and its thickness, measured along the row
// through the middle of a disc subject, right of the disc.
struct DrawnLine {
    // A gap of -1 with thickness 0 means no line was found on the row.
    int gap = -1, thickness = 0;
};
DrawnLine drawnSolidLine(int w, int h, int radius, double width) {
    const QImage mask = tessivo::test::discMask(w, h, w / 2, h / 2, radius);
    const QImage outline = renderSubjectStrokeOverlay(mask, EditorStrokeStyle::solid, width);
    DrawnLine line;
    // A null render leaves the default, gap -1 and thickness 0.
    if (outline.isNull()) return line;
    // With w = 1000 and radius 300 the disc centre is at 500, so the scan starts at column 800.
    const int edge = w / 2 + radius;  // first column right of the disc
    for (int x = edge; x < w; ++x) {
        // Pixels under half alpha count as empty; empty pixels before the line are skipped, and
        // the first empty one after it ends the scan, so only the first run is measured.
        if (alphaAt(outline, x, h / 2) < 128) {
            if (line.thickness > 0) break;
            continue;
        }
        // The gap is the number of empty columns between the disc and the first drawn column.
        if (line.gap < 0) line.gap = x - edge;
        ++line.thickness;
    }
    return line;
}

// The width slider thickens the line up to its end (values above 1 are the end); the gap to the
// subject stays; small subjects still get a visible line clear of them.
TEST(SubjectStroke, WidthThickensTheLineUpToItsEnd) {
    // Slider values 0, 0.5, 1 and 3 on a 1000-pixel disc of radius 300.
    const DrawnLine thin = drawnSolidLine(1000, 1000, 300, 0), middle = drawnSolidLine(1000, 1000, 300, 0.5),
                    thick = drawnSolidLine(1000, 1000, 300, 1), beyond = drawnSolidLine(1000, 1000, 300, 3);
    EXPECT_GE(thin.thickness, 1);
    EXPECT_GT(middle.thickness, thin.thickness + 2);
    EXPECT_GT(thick.thickness, middle.thickness + 2);
    // A slider of 3 gives exactly the thickness of 1.
    EXPECT_EQ(beyond.thickness, thick.thickness);
    for (const DrawnLine& line : {thin, middle, thick}) EXPECT_NEAR(line.gap, thin.gap, 2);
    EXPECT_GE(thin.gap, 4);
    // A 100 × 300 mask with a 30-pixel disc checks the small-subject case.
    const DrawnLine small = drawnSolidLine(100, 300, 30, 0.5);
    EXPECT_GE(small.thickness, 1);
    EXPECT_GE(small.gap, 3) << "the line keeps clear of a small subject";
}

TEST(SubjectStroke, SolidAtWidthZeroOutlinesTheMaskGrownByEight) {
    // 1000-pixel mask: T = 1, G = 7, so a 2-pixel line along the mask grown by 8.
    const QImage mask = tessivo::test::discMask(1000, 1000, 500, 500, 300);
    const QImage outline = renderSubjectStrokeOverlay(mask, EditorStrokeStyle::solid, 0);
    ASSERT_FALSE(outline.isNull());
    EXPECT_EQ(outline.size(), mask.size());
    // The disc's last pixel column is 799; grown by 8 its edge is at x = 808.
    EXPECT_GT(alphaAt(outline, 807, 500), 200);
    EXPECT_EQ(alphaAt(outline, 803, 500), 0);
    EXPECT_EQ(alphaAt(outline, 811, 500), 0);
    // In premultiplied ARGB a white pixel has red equal to alpha at any coverage.
    EXPECT_EQ(qRed(outline.pixel(807, 500)), alphaAt(outline, 807, 500));  // white (premultiplied)
}

// Each case below must give a null image: no style, a null mask, a 2-pixel-wide strip, a 2 × 2
// mask, an all-empty mask and an already cancelled token.
TEST(SubjectStroke, NothingForDegenerateInput) {
    const QImage disc = tessivo::test::discMask(200, 200, 100, 100, 50);
    EXPECT_TRUE(renderSubjectStrokeOverlay(disc, EditorStrokeStyle::none, 0.5).isNull());
    EXPECT_TRUE(renderSubjectStrokeOverlay(QImage(), EditorStrokeStyle::solid, 0.5).isNull());
    QImage thin(2, 500, QImage::Format_Grayscale8);
    thin.fill(255);
    EXPECT_TRUE(renderSubjectStrokeOverlay(thin, EditorStrokeStyle::solid, 0.5).isNull());
    QImage tiny(2, 2, QImage::Format_Grayscale8);
    tiny.fill(255);
    EXPECT_TRUE(renderSubjectStrokeOverlay(tiny, EditorStrokeStyle::solid, 0.5).isNull());
    QImage empty(300, 200, QImage::Format_Grayscale8);
    empty.fill(0);
    EXPECT_TRUE(renderSubjectStrokeOverlay(empty, EditorStrokeStyle::star, 0.5).isNull());
    // The token is cancelled before the call, so the render must not produce an image.
    CancellationToken cancel;
    cancel.cancel();
    EXPECT_TRUE(renderSubjectStrokeOverlay(disc, EditorStrokeStyle::solid, 0.5, cancel).isNull());
}

// An equal cacheKey means the same image came back from the cache rather than a new render.
TEST(SubjectStroke, CachedByMaskStyleAndWidth) {
    const QImage mask = tessivo::test::discMask(300, 200, 150, 100, 60);
    const QImage a = renderSubjectStrokeOverlay(mask, EditorStrokeStyle::dash, 0.4);
    ASSERT_FALSE(a.isNull());
    EXPECT_EQ(renderSubjectStrokeOverlay(mask, EditorStrokeStyle::dash, 0.4).cacheKey(), a.cacheKey());
    EXPECT_NE(renderSubjectStrokeOverlay(mask, EditorStrokeStyle::dash, 0.41).cacheKey(), a.cacheKey());
    EXPECT_NE(renderSubjectStrokeOverlay(mask, EditorStrokeStyle::solid, 0.4).cacheKey(), a.cacheKey());
    // After the caches are released the same request renders anew and gets a new key.
    ImageComposer::releaseCaches();
    EXPECT_NE(renderSubjectStrokeOverlay(mask, EditorStrokeStyle::dash, 0.4).cacheKey(), a.cacheKey());
}

TEST(SubjectStroke, EveryStyleDrawsAroundTheSubjectNeverOnIt) {
    const QImage mask = tessivo::test::personMask(512, 384);
    // Subject pixels at least two pixels inside the edge must stay clear. The body runs off the
    // bottom of the image, where its outline follows the image border; those rows are left out.
    const auto pixels = ImageComposer::maskPixels(mask);
    ASSERT_TRUE(pixels);
    // Growing by 0 gives the subject as a byte mask with 255 inside, matching the test below.
    const QByteArray inner = growMask(pixels->pixels, 512, 384, 0);
    for (const double width : {0.0, 1.0}) {
        for (const EditorStrokeStyle style : kDrawnStyles) {
            SCOPED_TRACE(rawValue(style).toStdString() + " width " + std::to_string(width));
            const QImage outline = renderSubjectStrokeOverlay(mask, style, width);
            ASSERT_FALSE(outline.isNull());
            int drawn = 0, onSubject = 0;
            // Rows 2 to 299 and columns 2 to 509 keep the 5 × 5 window inside the 512 × 384 image
            // and leave out the rows where the body meets the bottom border.
            for (int y = 2; y < 300; ++y)
                for (int x = 2; x < 510; ++x) {
                    const int a = alphaAt(outline, x, y);
                    drawn += a > 0;
                    // A pixel is deep inside only if its whole 5 × 5 neighbourhood is subject, at
                    // least two pixels from the edge.
                    bool deepInside = true;
                    for (int dy = -2; dy <= 2 && deepInside; ++dy)
                        for (int dx = -2; dx <= 2 && deepInside; ++dx)
                            deepInside = uchar(inner[(y + dy) * 512 + x + dx]) == 255;
                    onSubject += deepInside && a > 0;
                }
            // More than 500 drawn pixels shows the style really drew something.
            EXPECT_GT(drawn, 500);
            EXPECT_EQ(onSubject, 0);
        }
    }
}

TEST(SubjectStroke, DoubleStylesUseTheirOuterColour) {
    const QImage mask = tessivo::test::discMask(400, 400, 200, 200, 100);
    const auto m = subjectStrokeMetrics(400, 400, 1);
    // `inner` is the middle of the white line, `outer` the middle of the coloured line beyond it,
    // one line width plus a separation of 0.45 K or at least 2 pixels further out.
    const double K = m.doubleLineWidth, inner = m.gap + K / 2, outer = inner + K + std::max(0.45 * K, 2.0);
    struct Case {
        EditorStrokeStyle style;
        QColor outerColour;
    };
    for (const Case& c : {Case{EditorStrokeStyle::orangeDouble, QColor::fromRgbF(1, 0.64f, 0.12f)},
                          Case{EditorStrokeStyle::blueDouble, QColor::fromRgbF(0.43f, 0.5f, 1)}}) {
        const QImage outline = renderSubjectStrokeOverlay(mask, c.style, 1);
        // The disc's right edge is at x = 300, so these columns sample each line on the middle
        // row.
        const QRgb white = outline.pixel(300 + int(std::ceil(inner)) - 1, 200);
        const QRgb coloured = outline.pixel(300 + int(std::ceil(outer)) - 1, 200);
        EXPECT_EQ(qAlpha(white), 255);
        EXPECT_EQ(qBlue(white), 255);
        EXPECT_EQ(qRed(white), 255);
        EXPECT_EQ(qAlpha(coloured), 255);
        // A tolerance of 2 allows for rounding the float channels to 8 bits.
        EXPECT_NEAR(qRed(coloured), c.outerColour.red(), 2);
        EXPECT_NEAR(qGreen(coloured), c.outerColour.green(), 2);
        EXPECT_NEAR(qBlue(coloured), c.outerColour.blue(), 2);
    }
}

TEST(SubjectStroke, DotsKeepTheirDistanceAcrossSeparateParts) {
    // Two squares 20 pixels apart: grown by G + O = 8 each, they stay two parts whose dot rings
    // pass within 4 pixels of each other; no two dots may come closer than 2.15 × O.
    ByteMask m = tessivo::test::emptyMask(400, 300);
    tessivo::test::fillRect(m, 60, 60, 120, 160);
    tessivo::test::fillRect(m, 200, 60, 120, 160);
    const QImage mask = m.image();
    const auto metrics = subjectStrokeMetrics(400, 300, 1);
    // On a 400 × 300 canvas at slider 1 the dot radius is 3.
    ASSERT_EQ(metrics.dotRadius, 3);
    const auto grown = growMask(m.pixels, 400, 300, metrics.gap + metrics.dotRadius);
    // The grown mask must still split into two contours, otherwise the dots would follow one
    // joined outline.
    ASSERT_EQ(subjectContours(grown, 400, 300, 4).size(), 2);
    // Each opaque blob of the dot render is taken as one dot.
    const QList<QPointF> dots = opaqueBlobCentres(renderSubjectStrokeOverlay(mask, EditorStrokeStyle::dotDash, 1));
    ASSERT_GT(dots.size(), 30);
    double closest = 1e9;
    for (qsizetype i = 0; i < dots.size(); ++i)
        for (qsizetype j = i + 1; j < dots.size(); ++j)
            closest = std::min(closest, std::hypot(dots[i].x() - dots[j].x(), dots[i].y() - dots[j].y()));
    // With O = 3 the limit is 6.45, less 0.75 for pixel rounding of the blob centres, so 5.7.
    EXPECT_GE(closest, 2.15 * metrics.dotRadius - 0.75);
}

TEST(GlyphStamp, FallbackShapesAlternateWhiteAndGrey) {
    // Without artwork, even samples are white and odd ones white at 0.72 grey.
    for (const EditorStrokeStyle style : {EditorStrokeStyle::flower, EditorStrokeStyle::star, EditorStrokeStyle::heart}) {
        QImage canvas(120, 60, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        // A null artwork image makes the stamp fall back to its built-in shape.
        const GlyphStamp stamp(style, 40, QImage());
        stamp.draw(painter, QPointF(30, 30), 0);
        stamp.draw(painter, QPointF(90, 30), 1);
        painter.end();
        SCOPED_TRACE(rawValue(style).toStdString());
        EXPECT_EQ(canvas.pixel(30, 30), qRgba(255, 255, 255, 255));  // every fallback covers its centre
        // The grey stamp is 0.72 of 255, which rounds to 184.
        EXPECT_EQ(canvas.pixel(90, 30), qRgba(184, 184, 184, 255));
        // Stamps of size 40 centred at x = 30 and x = 90 span 10 to 50 and 70 to 110, so x = 60
        // lies between them.
        EXPECT_EQ(qAlpha(canvas.pixel(60, 30)), 0);
    }
    // With artwork, the artwork is drawn inside the size × size square.
    QImage art(10, 20, QImage::Format_ARGB32_Premultiplied);
    art.fill(qRgba(200, 0, 0, 255));
    QImage canvas(60, 60, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    // The 10 × 20 artwork scaled into the 40-pixel square keeps its proportions and becomes 20 ×
    // 40, centred on (30, 30).
    GlyphStamp(EditorStrokeStyle::star, 40, art).draw(painter, QPointF(30, 30), 1);
    painter.end();
    EXPECT_EQ(canvas.pixel(30, 30), qRgba(200, 0, 0, 255));
    EXPECT_EQ(qAlpha(canvas.pixel(30, 8)), 0);    // 40 high from y = 10 to 50
    EXPECT_EQ(qAlpha(canvas.pixel(5, 30)), 0);    // 20 wide from x = 20 to 40
}

TEST(SubjectStroke, FallbackRendersDrawAroundTheSubject) {
    const QImage mask = tessivo::test::discMask(300, 300, 150, 150, 80);
    const auto pixels = ImageComposer::maskPixels(mask);
    const auto metrics = subjectStrokeMetrics(300, 300, 0.5);
    const double ring = 80 + metrics.lineThickness + metrics.gap;  // where the solid line runs
    // The two fallback paths are called directly: one traces the mask through its identity key,
    // the other paints from the raw mask pixels.
    const QImage alongNormals = renderSubjectStrokeAlongNormals(mask, ImageComposer::maskIdentityKey(mask),
                                                                EditorStrokeStyle::solid, metrics, CancellationToken::none());
    const QImage fromEdges = paintSubjectStrokeFromEdges(pixels->pixels, 300, 300, EditorStrokeStyle::solid, metrics,
                                                         CancellationToken::none());
    for (const QImage& image : {alongNormals, fromEdges}) {
        ASSERT_FALSE(image.isNull());
        for (const double angle : {0.0, 1.0, 2.0, 3.0, 4.0, 5.0}) {
            // Six angles spread around the ring; rounding puts each sample on the nearest pixel.
            const int x = int(std::lround(150 + ring * std::cos(angle))), y = int(std::lround(150 + ring * std::sin(angle)));
            EXPECT_GT(alphaAt(image, x, y), 100) << angle;
            // A radius of 70 lies inside the disc of radius 80, so those pixels must stay empty.
            EXPECT_EQ(alphaAt(image, 150 + int(70 * std::cos(angle)), 150 + int(70 * std::sin(angle))), 0);
        }
    }
    // An all-zero mask has no edges, so painting from edges gives a null image.
    QByteArray none(300 * 300, 0);
    EXPECT_TRUE(paintSubjectStrokeFromEdges(none, 300, 300, EditorStrokeStyle::dotDash, metrics, CancellationToken::none()).isNull());
}

TEST(RegionStroke, LineStylesFollowTheCanvasSize) {
    // Slider 0.5 on a 1000 × 800 canvas: L = 9; dash width 3.96 with dashes 10.8 on, 8.55 off.
    const double L = regionStrokeUnit(0.5, 1000, 800);
    EXPECT_NEAR(L, 9, 1e-9);
    const QPen dash = regionStrokePen(EditorStrokeStyle::dash, L);
    EXPECT_NEAR(dash.widthF(), 3.96, 1e-9);
    ASSERT_EQ(dash.dashPattern().size(), 2);
    // The dash pattern is in units of the pen width, so multiplying by 3.96 gives the pixel
    // lengths.
    EXPECT_NEAR(dash.dashPattern()[0] * dash.widthF(), 10.8, 1e-9);
    EXPECT_NEAR(dash.dashPattern()[1] * dash.widthF(), 8.55, 1e-9);
    EXPECT_EQ(dash.capStyle(), Qt::RoundCap);
    EXPECT_NEAR(regionStrokePen(EditorStrokeStyle::solid, L).widthF(), 9, 1e-9);
    // The dotDash pen is 0.32 of L and the dash pen 0.44 of L, with L = 9.
    EXPECT_NEAR(regionStrokePen(EditorStrokeStyle::dotDash, L).widthF(), 2.88, 1e-9);
    struct Case {
        double slider, expected;
    };
    // Slider values are held to 0…1, and NaN gives the lower end: -1, 0 and NaN give 2, while 1
    // and 1.5 give 16.
    for (const Case& c : {Case{-1, 2}, Case{0, 2}, Case{1, 16}, Case{1.5, 16}, Case{std::nan(""), 2}})
        EXPECT_NEAR(regionStrokeUnit(c.slider, 800, 1000), c.expected, 1e-9) << c.slider;
}

TEST(RegionStroke, EveryStyleDrawsAlongThePath) {
    QPainterPath circle;
    circle.addEllipse(QPointF(200, 150), 100, 80);
    for (const EditorStrokeStyle style : kDrawnStyles) {
        QImage canvas(400, 300, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        drawRegionStroke(circle, style, painter, 0.5, 400, 300);
        painter.end();
        int near = 0, far = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x) {
                if (qAlpha(canvas.pixel(x, y)) == 0) continue;
                // Pixel centres are scaled by the ellipse's semi-axes 100 and 80, so the ellipse
                // itself is at distance 1.
                const double dx = (x + 0.5 - 200) / 100, dy = (y + 0.5 - 150) / 80;
                (std::abs(std::sqrt(dx * dx + dy * dy) - 1) < 0.2 ? near : far)++;
            }
        // Every style must draw along the ellipse, with no pixel more than 0.2 of the radius away
        // from it.
        EXPECT_GT(near, 100) << rawValue(style).toStdString();
        EXPECT_EQ(far, 0) << rawValue(style).toStdString();
    }
}
