// SPDX-License-Identifier: GPL-3.0-or-later
// The subject outline: the mask grown per distance and traced, drawn in its style, with two
// fallbacks when nothing is drawn, and cached by mask, style and width. Also the region outline
// drawn with the style's pens and glyphs.
#include "outlines.h"

#include "core/log.h"
#include "render/composition/image_composer.h"
#include "render/composition/composer_cache.h"
#include "render/masks/mask_analysis.h"
#include "outline_geometry.h"
#include "outline_style.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tessivo {

namespace {

// Finished subject outline images: 12 entries, 24 MiB.
ComposerCache<QImage>& outlineCache() {
    // At most 12 images and 25,165,824 bytes (24 × 1024 × 1024); each entry is charged its
    // bytesPerLine times its height when inserted below.
    static ComposerCache<QImage> cache(12, 25'165'824);
    return cache;
}

// The contours of the mask grown by each radius, traced once per radius within one render.
class GrownContours {
public:
    // Holds references to the pixels and the token, so it must not outlive them;
    // renderSubjectStrokeOverlay keeps it inside the painter's scope, which ends first.
    GrownContours(const ImageComposer::MaskPixels& pixels, const CancellationToken& cancel)
        : pixels_(pixels), cancel_(cancel) {}

    // Distances round up to whole radii of at least 1: 0.3 and 1.0 both trace radius 1 and 2.4
    // traces radius 3. A radius already traced returns its stored lines without growing the mask
    // again.
    QList<QList<QPointF>> at(double distance) {
        const int radius = std::max(1, int(std::ceil(distance)));
        for (const auto& [r, lines] : traced_)
            if (r == radius) return lines;
        const QByteArray grown = growMask(pixels_.pixels, pixels_.width, pixels_.height, radius, cancel_);
        QList<QList<QPointF>> lines;
        for (auto& contour : subjectContours(grown, pixels_.width, pixels_.height, 4, cancel_))
            lines.append(std::move(contour.points));
        // A cancelled trace may be partial, so it is returned but never stored; a later request
        // for that radius traces afresh.
        if (!cancel_.isCancelled()) traced_.emplace_back(radius, lines);
        return lines;
    }

private:
    const ImageComposer::MaskPixels& pixels_;
    const CancellationToken& cancel_;
    std::vector<std::pair<int, QList<QList<QPointF>>>> traced_;
};

}  // namespace

QImage renderSubjectStrokeOverlay(const QImage& mask, EditorStrokeStyle style, double width,
                                  const CancellationToken& cancel) {
    if (style == EditorStrokeStyle::none || cancel.isCancelled() || mask.isNull()) return {};
    if (mask.width() < 3 || mask.height() < 3) return {};
    const SubjectStrokeMetrics metrics = subjectStrokeMetrics(mask.width(), mask.height(), width);
    const QString maskKey = ImageComposer::maskIdentityKey(mask);
    // The width enters the key at four decimals (0.25 becomes 2500), so widths closer than that
    // share one cached image.
    const QString key = maskKey + QLatin1Char('-') + rawValue(style) + QLatin1Char('-') +
                        QString::number(std::lround(metrics.widthValue * 10000));
    // A hit skips all tracing; the stored image already carries the mask's device pixel ratio.
    if (auto cached = outlineCache().find(key)) return *cached;

    const auto pixels = cachedMaskPixels(mask, maskKey);
    // The canvas is sized from these pixels, and the same 3-pixel minimum applies to them.
    if (!pixels || pixels->width < 3 || pixels->height < 3) return {};

    QImage canvas = transparentCanvas(pixels->width, pixels->height);
    std::optional<bool> drew;
    {
        // Scoped so that painting on the canvas has ended before the canvas may be replaced by a
        // fallback or cached.
        QPainter painter(&canvas);
        prepareStrokePainter(painter);
        GrownContours grown(*pixels, cancel);
        // Every distance the style asks for goes through grown.at, so rings that round to the same
        // radius are traced once.
        drew = drawSubjectStyle(painter, style, metrics, [&](double d) { return grown.at(d); }, cancel);
    }
    // An empty result means the style draw was cancelled; a cancel after drawing also returns
    // null, so an image that may be incomplete is never cached.
    if (!drew || cancel.isCancelled()) return {};
    if (!*drew) {
        // Nothing traced around the grown mask: move the ungrown contours out along their
        // normals instead, and as a last resort stamp from the mask's edge pixels.
        canvas = renderSubjectStrokeAlongNormals(mask, maskKey, style, metrics, cancel);
        if (canvas.isNull() && !cancel.isCancelled())
            canvas = paintSubjectStrokeFromEdges(pixels->pixels, pixels->width, pixels->height, style, metrics, cancel);
        if (canvas.isNull() || cancel.isCancelled()) return {};
    }
    canvas.setDevicePixelRatio(mask.devicePixelRatio());
    // Primary and fallback images are cached alike under the same key.
    outlineCache().insert(key, canvas, qint64(canvas.bytesPerLine()) * canvas.height());
    return canvas;
}

void drawRegionStroke(const QPainterPath& path, EditorStrokeStyle style, QPainter& painter, double width,
                      double canvasWidth, double canvasHeight, const CancellationToken& cancel) {
    if (style == EditorStrokeStyle::none || path.isEmpty()) return;
    const double L = regionStrokeUnit(width, canvasWidth, canvasHeight);
    // Written as !(L > 0) so a NaN unit is rejected as well as zero and negatives.
    if (!(L > 0) || !std::isfinite(L)) return;
    // Hints and brush are set inside save and restore, so the caller's painter state is left
    // unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setBrush(Qt::NoBrush);
    switch (outlineFamily(style)) {
    case OutlineFamily::none: break;
    case OutlineFamily::solid:
    case OutlineFamily::dash:
    case OutlineFamily::dotDash:
        painter.strokePath(path, regionStrokePen(style, L));
        break;
    case OutlineFamily::doubleLine: {
        // Both lines are x wide. With L = 6: x = 2.04, inner offset 1.734, outer offset 2.04 +
        // 1.734 + 1.836 = 5.61. With L = 2, x is floored to 1 and the outer offset is 2.85.
        const double x = std::max(0.34 * L, 1.0);
        const double inner = 0.85 * x;
        const double outer = x + 0.85 * x + std::max(0.9 * x, 1.0);
        for (QList<QPointF> points : flattenSubpaths(path)) {
            if (cancel.isCancelled()) break;
            if (points.size() > 1) {
                const QPointF d = points.last() - points.first();
                // A closing point within half a pixel (squared distance 0.25) of the first is
                // dropped, so the closed polyline gets no zero-length edge; fewer than three
                // points are skipped.
                if (d.x() * d.x() + d.y() * d.y() <= 0.25) points.removeLast();
            }
            if (points.size() <= 2) continue;
            const QPointF centre = QPolygonF(points).boundingRect().center();
            // Straight sides in short steps, so that offsetting and smoothing keep them straight.
            points = densifyClosedPolyline(points, std::max(x, 1.0));
            painter.strokePath(outlinePath(offsetPolygon(points, centre, inner), 2, true), roundPen(Qt::white, x));
            painter.strokePath(outlinePath(offsetPolygon(points, centre, outer), 2, true),
                               roundPen(strokeOuterColor(style), x));
        }
        break;
    }
    case OutlineFamily::glyph: {
        // Glyphs 1.65 L across every 2.2 L along the path leave gaps of about 0.55 L: with L = 10,
        // 16.5-pixel glyphs 22 pixels apart. The index lets the stamp alternate its fallback
        // colours.
        const QList<QPointF> samples = samplePath(path, 2.2 * L);
        const GlyphStamp stamp(style, 1.65 * L);
        for (qsizetype i = 0; i < samples.size(); ++i) {
            // Cancellation is polled only every 16 glyphs.
            if (i % 16 == 0 && cancel.isCancelled()) break;
            stamp.draw(painter, samples[i], int(i));
        }
        break;
    }
    }
    painter.restore();
}

}  // namespace tessivo
