// SPDX-License-Identifier: GPL-3.0-or-later
// Outline metrics from the mask size and width, style colours, the glyph stamp, the drawing of each
// subject outline style from the lines at a distance, and the region stroke pens.
#include "outline_style.h"

#include "render/assets/assets.h"
#include "render/composition/composer_cache.h"
#include "render/masks/mask_analysis.h"
#include "outline_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tessivo {

namespace {

// Outline glyph artwork by asset name, 3 entries.
ComposerCache<QImage>& glyphCache() {
    // Constructed with a capacity of 3, one for each glyph style in the table.
    static ComposerCache<QImage> cache(3);
    return cache;
}

int roundInt(double v) { return int(std::round(v)); }  // half away from zero

using S = EditorStrokeStyle;
using F = OutlineFamily;
// Indexed by the style's enumeration value. The outer colour is read only for the double-line
// family; the fallback shape is used when the glyph artwork fails to load.
constexpr std::array<OutlineStyleParameters, 9> kStyles{{
    // style, family, outer colour, glyph artwork, fallback glyph, panel preview
    {S::none, F::none, 1, 1, 1, "", nullptr, ""},
    {S::dash, F::dash, 1, 1, 1, "", nullptr, "stroke2"},
    {S::solid, F::solid, 1, 1, 1, "", nullptr, "stroke1"},
    {S::dotDash, F::dotDash, 1, 1, 1, "", nullptr, "stroke4"},
    {S::orangeDouble, F::doubleLine, 1.0f, 0.64f, 0.12f, "", nullptr, "stroke6"},
    {S::blueDouble, F::doubleLine, 0.43f, 0.5f, 1.0f, "", nullptr, "stroke7"},
    {S::flower, F::glyph, 1, 1, 1, "img_stroke8", &flowerPath, "stroke8"},
    {S::star, F::glyph, 1, 1, 1, "img_stroke9", &starPath, "stroke9"},
    {S::heart, F::glyph, 1, 1, 1, "img_stroke10", &heartPath, "stroke10"},
}};

// Checks at compile time that entry i holds the style whose value is i, so outlineStyleParameters
// can index the table directly.
constexpr bool tableFollowsTheEnumeration() {
    for (size_t i = 0; i < kStyles.size(); ++i)
        if (static_cast<size_t>(kStyles[i].style) != i) return false;
    return true;
}
static_assert(tableFollowsTheEnumeration(), "one entry per EditorStrokeStyle, in declaration order");

// Styles other than the glyph ones have an empty asset name, which glyphArtwork treats as having
// no artwork.
QString glyphAssetName(EditorStrokeStyle style) { return QString::fromUtf8(outlineStyleParameters(style).glyphAsset); }

}  // namespace

const OutlineStyleParameters& outlineStyleParameters(EditorStrokeStyle style) {
    const auto i = static_cast<size_t>(style);
    // An out-of-range value falls back to entry 0, the none style.
    return kStyles[i < kStyles.size() ? i : 0];
}

QPen roundPen(const QColor& color, double width) {
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

QPen dashedPen(const QColor& color, double width, double on, double off) {
    QPen pen = roundPen(color, width);
    // For width 4 and on 8 the pattern entry is 2, which Qt draws as 8 units.
    pen.setDashPattern({on / width, off / width});  // Qt counts dash lengths in pen widths
    pen.setDashOffset(0);
    return pen;
}

double regionStrokeUnit(double width, double canvasWidth, double canvasHeight) {
    // A width of zero, below zero or NaN gives 0.002; above 1 gives 0.016; in between it is
    // linear. Width 0.5 on a 2000 × 1000 canvas: 0.009 × 2000 = 18.
    const double relative = !(width > 0) ? 0.002 : width > 1 ? 0.016 : 0.002 + 0.014 * width;
    return std::max(canvasWidth, canvasHeight) * relative;
}

QPen regionStrokePen(EditorStrokeStyle style, double L) {
    switch (outlineFamily(style)) {
    case OutlineFamily::dash: return dashedPen(Qt::white, 0.44 * L, 1.2 * L, 0.95 * L);
    // An on length of 0.1 is nearly nothing, so each dash becomes a round cap: a dot 0.32 L
    // across.
    case OutlineFamily::dotDash: return dashedPen(Qt::white, 0.32 * L, 0.1, 1.22 * L);  // round caps make dots
    default: return roundPen(Qt::white, L);
    }
}

SubjectStrokeMetrics subjectStrokeMetrics(int maskWidth, int maskHeight, double width) {
    const int m = std::min(maskWidth, maskHeight);
    // NaN counts as 0; other widths are clamped into [0, 1].
    const double J = std::isnan(width) ? 0 : std::clamp(width, 0.0, 1.0);
    SubjectStrokeMetrics r;
    r.widthValue = J;
    r.lineThickness = std::max(roundInt((0.0012 + 0.0085 * J) * m), 1);
    r.gap = std::max(roundInt(0.007 * m), 4);
    r.dashHalfWidth = std::max(roundInt(0.42 * r.lineThickness), 1);
    r.dashOn = std::max(m / 86, 6);
    r.dashOff = std::max((m / 4) / 23, 8);
    r.dotRadius = std::max(roundInt(0.88 * r.lineThickness), 2);
    r.dotSpacing = std::max(5 * r.dotRadius, m / 54);
    r.glyphSize = std::max((0.014 + 0.044 * J) * m, 12.0);
    // Doubling a rounded value keeps the double-line width even and at least 2.
    r.doubleLineWidth = 2 * std::max(roundInt(0.34 * r.lineThickness), 1);
    return r;
}

QColor strokeOuterColor(EditorStrokeStyle style) {
    const OutlineStyleParameters& p = outlineStyleParameters(style);
    if (p.family != OutlineFamily::doubleLine) return Qt::white;
    return QColor::fromRgbF(p.outerRed, p.outerGreen, p.outerBlue, 1.0f);
}

// The artwork is cached after conversion to premultiplied ARGB. A missing asset is not cached, so
// it is looked up again on each call.
QImage glyphArtwork(EditorStrokeStyle style) {
    const QString name = glyphAssetName(style);
    if (name.isEmpty()) return {};
    if (auto hit = glyphCache().find(name)) return *hit;
    QImage art = Assets::image(name);
    if (art.isNull()) return {};
    art = art.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    glyphCache().insert(name, art);
    return art;
}

GlyphStamp::GlyphStamp(EditorStrokeStyle style, double size) : GlyphStamp(style, size, glyphArtwork(style)) {}

// Artwork is scaled once to a ceil(size) square with its aspect ratio kept. Without artwork the
// style's fallback shape is built; a style with neither leaves shape_ untouched.
GlyphStamp::GlyphStamp(EditorStrokeStyle style, double size, const QImage& art) : size_(size) {
    if (!art.isNull() && size > 0) {
        // Scaled once per render, then only translated per glyph.
        const int side = std::max(1, int(std::ceil(size)));
        image_ = art.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return;
    }
    if (const auto shape = outlineStyleParameters(style).glyphShape) shape_ = shape(size);
}

void GlyphStamp::draw(QPainter& painter, QPointF centre, int index) const {
    if (!image_.isNull()) {
        // The artwork keeps its aspect ratio inside the size × size square.
        const double f = size_ / std::max(image_.width(), image_.height());
        const QSizeF s(image_.width() * f, image_.height() * f);
        painter.drawImage(QRectF(centre - QPointF(s.width() / 2, s.height() / 2), s), image_);
        return;
    }
    static const QColor light = QColor::fromRgbF(0.72f, 0.72f, 0.72f, 1.0f);
    // The shapes are built around the origin, so the painter is moved to the centre and moved back
    // after the fill. Stamps alternate between white and light grey by index.
    painter.translate(centre);
    painter.fillPath(shape_, index % 2 == 0 ? QColor(Qt::white) : light);
    painter.translate(-centre);
}

QImage transparentCanvas(int width, int height) {
    QImage canvas(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are not initialised, so the canvas is cleared before any drawing.
    canvas.fill(Qt::transparent);
    return canvas;
}

void prepareStrokePainter(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setBrush(Qt::NoBrush);
}

// Returns nullopt when cancelled, false for the none style or when nothing was drawn, and true
// otherwise. Cancellation is polled per line and per stamp.
std::optional<bool> drawSubjectStyle(QPainter& painter, EditorStrokeStyle style, const SubjectStrokeMetrics& metrics,
                                     const OutlineLinesAt& linesAt, const CancellationToken& cancel) {
    const SubjectStrokeMetrics& m = metrics;
    bool drew = false;
    // Straight outline paths (one smoothing pass) stroked with one pen.
    auto strokeLines = [&](double distance, const QPen& pen) -> bool {
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // linesAt is called once per strokeLines call, so each distance's lines are built once.
        for (const auto& line : linesAt(distance)) {
            if (cancel.isCancelled()) return false;
            const QPainterPath path = outlinePath(line, 1, false);
            if (path.isEmpty()) continue;
            painter.drawPath(path);
            drew = true;
        }
        return !cancel.isCancelled();
    };
    // Points along each line, kept apart across all lines of this render.
    QList<QPointF> placed;
    // The line gets one smoothing pass, is resampled at `spacing`, then thinned against every
    // point placed so far in this render.
    auto spacedPoints = [&](const QList<QPointF>& line, double spacing, double minimum) {
        return placeSpaced(resampleClosedPolyline(smoothClosedPolyline(line, 1), spacing), placed, minimum);
    };

    switch (outlineFamily(style)) {
    // The none style returns before the painter is touched.
    case OutlineFamily::none: return false;
    case OutlineFamily::dash: {
        const QPen pen = dashedPen(Qt::white, 2.0 * m.dashHalfWidth, m.dashOn, m.dashOff);
        // An offset of dashHalfWidth + gap puts the inner edge of the dashed pen `gap` away from
        // the mask.
        if (!strokeLines(m.dashHalfWidth + m.gap, pen)) return std::nullopt;
        break;
    }
    case OutlineFamily::solid:
        if (!strokeLines(m.lineThickness + m.gap, roundPen(Qt::white, 2.0 * m.lineThickness))) return std::nullopt;
        break;
    case OutlineFamily::dotDash: {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        const double radius = m.dotRadius;
        for (const auto& line : linesAt(m.gap + m.dotRadius)) {
            if (cancel.isCancelled()) return std::nullopt;
            for (const QPointF& p : spacedPoints(line, m.dotSpacing, 2.15 * radius)) {
                if (cancel.isCancelled()) return std::nullopt;
                painter.drawEllipse(p, radius, radius);
                drew = true;
            }
        }
        break;
    }
    case OutlineFamily::doubleLine: {
        const double K = m.doubleLineWidth;
        const double inner = m.gap + K / 2;
        if (!strokeLines(inner, roundPen(Qt::white, K))) return std::nullopt;
        // The outer line sits one line width plus max(0.45 K, 2) beyond the inner one, drawn in
        // the style's outer colour.
        if (!strokeLines(inner + K + std::max(0.45 * K, 2.0), roundPen(strokeOuterColor(style), K)))
            return std::nullopt;
        break;
    }
    case OutlineFamily::glyph: {
        const double S = m.glyphSize;
        const GlyphStamp stamp(style, S);
        painter.setPen(Qt::NoPen);
        for (const auto& line : linesAt(S / 2 + m.gap)) {
            if (cancel.isCancelled()) return std::nullopt;
            const QList<QPointF> points = spacedPoints(line, 1.3 * S, 1.35 * S);
            for (qsizetype i = 0; i < points.size(); ++i) {
                if (i % 32 == 0 && cancel.isCancelled()) return std::nullopt;
                stamp.draw(painter, points[i], int(i));
                drew = true;
            }
        }
        break;
    }
    }
    // A cancellation after the last poll still discards the render.
    if (cancel.isCancelled()) return std::nullopt;
    return drew;
}

}  // namespace tessivo
