// SPDX-License-Identifier: GPL-3.0-or-later
// The two fallbacks of the subject outline: ungrown contours moved out along their normals, and
// stamping from the mask's edge pixels with gradient normals.
#include "render/masks/mask_analysis.h"
#include "outline_geometry.h"
#include "outline_style.h"

#include <algorithm>
#include <cmath>

namespace tessivo {

// Draws the style along the cached contours, each moved out by `distance` along its per-sample
// normals. linesAt gives drawSubjectStyle one polyline per contour for any distance it asks for,
// so each family picks its own offsets. The result is null when there are no contours, no cached
// pixels, a cancellation, or nothing drawn.
QImage renderSubjectStrokeAlongNormals(const QImage& mask, const QString& maskKey, EditorStrokeStyle style,
                                       const SubjectStrokeMetrics& metrics, const CancellationToken& cancel) {
    const QList<SubjectContour> contours = cachedSubjectContours(mask, maskKey, cancel);
    if (contours.isEmpty() || cancel.isCancelled()) return {};
    const auto pixels = cachedMaskPixels(mask, maskKey);
    if (!pixels) return {};
    auto linesAt = [&](double distance) {
        QList<QList<QPointF>> lines;
        for (const SubjectContour& contour : contours) {
            QList<QPointF> moved;
            moved.reserve(contour.points.size());
            for (const ContourSample& s : contourSamples(contour, pixels->pixels, pixels->width, pixels->height, distance))
                moved.append(s.point + s.normal * distance);
            lines.append(moved);
        }
        return lines;
    };
    QImage canvas = transparentCanvas(pixels->width, pixels->height);
    QPainter painter(&canvas);
    prepareStrokePainter(painter);
    // drawSubjectStyle yields nullopt on cancellation and false when nothing was drawn; both end
    // in a null image.
    const auto drew = drawSubjectStyle(painter, style, metrics, linesAt, cancel);
    painter.end();
    if (!drew || !*drew) return {};
    return canvas;
}

// Stamps the outline from the edge pixels of an 8-bit mask holding one byte per pixel, row by row;
// a byte of 128 or more is foreground. A size that is not exactly width × height bytes gives a
// null image.
QImage paintSubjectStrokeFromEdges(const QByteArray& pixels, int width, int height, EditorStrokeStyle style,
                                   const SubjectStrokeMetrics& metrics, const CancellationToken& cancel) {
    if (width < 1 || height < 1 || pixels.size() != qsizetype(width) * height) return {};
    const auto* data = reinterpret_cast<const uchar*>(pixels.constData());
    auto on = [&](int x, int y) {
        // Coordinates outside the image count as background, so foreground pixels on the image
        // border are edge pixels.
        return x >= 0 && y >= 0 && x < width && y < height && data[qsizetype(y) * width + x] >= 128;
    };
    // Edge pixels: foreground with a 4-neighbour outside the foreground.
    std::vector<int> edges;
    int minX = width, minY = height, maxX = -1, maxY = -1;
    for (int y = 0; y < height; ++y) {
        // Cancellation is polled every 32 rows, which keeps the check cheap on large masks.
        if (y % 32 == 0 && cancel.isCancelled()) return {};
        for (int x = 0; x < width; ++x) {
            if (!on(x, y)) continue;
            // The foreground bounding box, used only to find the centre that orients the gradient
            // normals.
            minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
            if (!on(x - 1, y) || !on(x + 1, y) || !on(x, y - 1) || !on(x, y + 1)) edges.push_back(y * width + x);
        }
    }
    if (edges.empty()) return {};
    // Centre in pixel-edge coordinates: foreground spanning x = 2 to 5 gives (2 + 5 + 1) / 2 = 4,
    // the middle of the span from 2 to 6.
    const QPointF centre((minX + maxX + 1) / 2.0, (minY + maxY + 1) / 2.0);
    auto offsetPoints = [&](double distance) {
        QList<QPointF> points;
        points.reserve(qsizetype(edges.size()));
        for (const int i : edges) {
            const int x = i % width, y = i / width;
            // Each point starts at the pixel centre and moves `distance` along the gradient normal
            // taken relative to the shape's centre.
            points.append(QPointF(x + 0.5, y + 0.5) + gradientNormal(pixels, width, height, x, y, centre) * distance);
        }
        return points;
    };

    QImage canvas = transparentCanvas(width, height);
    QPainter painter(&canvas);
    prepareStrokePainter(painter);
    painter.setPen(Qt::NoPen);
    bool drew = false;
    auto discs = [&](const QList<QPointF>& points, double radius, const QColor& color) {
        painter.setBrush(color);
        for (qsizetype k = 0; k < points.size(); ++k) {
            // A cancelled loop stops early and leaves partial discs; the check before returning
            // then discards the canvas.
            if (k % 64 == 0 && cancel.isCancelled()) return;
            painter.drawEllipse(points[k], radius, radius);
            drew = true;
        }
    };
    // Lines become overlapping discs on a grid of half their width; dashes become spaced dots.
    auto line = [&](double distance, double lineWidth, const QColor& color) {
        // A line of width W becomes discs of radius W / 2 on a grid of W / 2 (at least 1), so
        // neighbours overlap. A solid line with lineThickness 3 is 6 wide: grid 3, radius 3.
        discs(gridThin(offsetPoints(distance), std::max(1.0, lineWidth / 2)), lineWidth / 2, color);
    };
    // Dots and glyphs follow the outer envelope of the offset edge, spaced as the styles want.
    QList<QPointF> placed;
    auto envelope = [&](double distance, double spacing, double minimum) {
        // The offset edge points are reduced by radialEnvelope around the centre, resampled at
        // `spacing` as a closed polyline, then thinned by placeSpaced to the minimum distance.
        const QList<QPointF> outer = radialEnvelope(offsetPoints(distance), centre, spacing);
        return placeSpaced(resampleClosedPolyline(outer, spacing), placed, minimum);
    };
    const SubjectStrokeMetrics& m = metrics;
    switch (outlineFamily(style)) {
    case OutlineFamily::none: break;
    // An offset of lineThickness + gap puts the inner edge of the 2 × lineThickness wide line
    // `gap` away from the mask edge.
    case OutlineFamily::solid: line(m.lineThickness + m.gap, 2.0 * m.lineThickness, Qt::white); break;
    case OutlineFamily::dash:
        // A grid of dashOn + dashOff leaves about one disc per dash period, which turns dashes
        // into spaced dots.
        discs(gridThin(offsetPoints(m.dashHalfWidth + m.gap), m.dashOn + m.dashOff), m.dashHalfWidth, Qt::white);
        break;
    case OutlineFamily::dotDash:
        // A minimum of 2.15 radii keeps neighbouring dots from touching.
        discs(envelope(m.gap + m.dotRadius, m.dotSpacing, 2.15 * m.dotRadius), m.dotRadius, Qt::white);
        break;
    case OutlineFamily::doubleLine: {
        // With K = 4 and gap 4: the inner line is centred at 6 and the outer at 6 + 4 + 2 = 12, so
        // the 4-wide lines leave a clear band of 2 between them.
        const double K = m.doubleLineWidth, inner = m.gap + K / 2;
        line(inner, K, Qt::white);
        line(inner + K + std::max(0.45 * K, 2.0), K, strokeOuterColor(style));
        break;
    }
    case OutlineFamily::glyph: {
        const double S = m.glyphSize;
        const GlyphStamp stamp(style, S);
        // Glyph centres sit half a glyph plus the gap out, sampled every 1.3 S and kept 1.35 S
        // apart.
        const QList<QPointF> points = envelope(S / 2 + m.gap, 1.3 * S, 1.35 * S);
        for (qsizetype k = 0; k < points.size(); ++k) {
            if (k % 32 == 0 && cancel.isCancelled()) break;
            stamp.draw(painter, points[k], int(k));
            drew = true;
        }
        break;
    }
    }
    painter.end();
    // A render that was cancelled part-way is dropped, as is one that stamped nothing.
    if (!drew || cancel.isCancelled()) return {};
    return canvas;
}

}  // namespace tessivo
