// SPDX-License-Identifier: GPL-3.0-or-later
// Parsing --region (shape, centre, size, rotation) and --region-stroke (style, width) into the
// composition input, with a clear error for any value out of form or range.
#include "render_region_options.h"

#include "document/enums.h"

#include <cmath>

namespace tessivo::cli {

namespace {

// Parses the trimmed text as a double and refuses both text that does not parse and any non-finite
// result.
std::optional<double> number(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

QString addRegion(const QString& value, EditorCompositionInput& input) {
    // Expects the shape followed by four or five numbers. When no rotation is given, v[4] stays 0.
    const QStringList parts = value.split(QLatin1Char(','));
    if (parts.size() < 5 || parts.size() > 6)
        return QStringLiteral("--region needs SHAPE,CX,CY,W,H[,DEGREES], got '%1'").arg(value);
    const auto shape = fromRawValue<SelectiveShape>(parts[0].trimmed());
    // Shapes are matched by their raw value, after trimming.
    if (!shape) return QStringLiteral("unknown region shape '%1' (shape1 … shape10)").arg(parts[0]);
    double v[5] = {0, 0, 0, 0, 0};
    for (int i = 1; i < parts.size(); ++i) {
        const auto n = number(parts[i]);
        if (!n) return QStringLiteral("--region: '%1' is not a number").arg(parts[i]);
        v[i - 1] = *n;
    }
    // Only width and height are checked, and both must be strictly positive. The centre and size
    // are not limited to 0…1 here.
    if (v[2] <= 0 || v[3] <= 0) return QStringLiteral("--region: width and height must be above 0, got '%1'").arg(value);
    ColorRegion region;
    region.shape = *shape;
    region.center = QPointF(v[0], v[1]);
    region.size = QSizeF(v[2], v[3]);
    // Dividing by degrees per radian converts the angle; for example, "shape2,0.5,0.5,0.3,0.2,90"
    // gives π/2 ≈ 1.5708.
    region.rotation = v[4] / 57.29577951308232;
    // A new region starts with no outline; a later --region-stroke may add one.
    region.showStroke = false;
    region.strokeStyle = EditorStrokeStyle::none;
    input.regions.append(region);
    return {};
}

QString strokeLastRegion(const QString& value, EditorCompositionInput& input) {
    // Changes only the most recently added region. A second --region-stroke replaces the first.
    if (input.regions.isEmpty()) return QStringLiteral("--region-stroke needs a --region before it");
    const QStringList parts = value.split(QLatin1Char(','));
    const auto style = fromRawValue<EditorStrokeStyle>(parts[0].trimmed());
    // The style list is shown both for an unknown style and for more than two parts.
    if (!style || parts.size() > 2) {
        QStringList names;
        for (EditorStrokeStyle s : allCases<EditorStrokeStyle>()) names << rawValue(s);
        return QStringLiteral("--region-stroke needs STYLE[,WIDTH] with a style of: %1").arg(names.join(QStringLiteral(", ")));
    }
    // The width is 0.32 unless given, and a given width must lie in 0…1 inclusive.
    double width = 0.32;
    if (parts.size() == 2) {
        const auto n = number(parts[1]);
        if (!n || *n < 0 || *n > 1) return QStringLiteral("--region-stroke: width must be a number from 0 to 1, got '%1'").arg(parts[1]);
        width = *n;
    }
    ColorRegion& region = input.regions.last();
    region.strokeStyle = *style;
    // The style "none" hides the outline, but the width is still stored.
    region.showStroke = *style != EditorStrokeStyle::none;
    region.strokeWidth = width;
    return {};
}

}  // namespace

const QList<DecorationOption>& regionOptions() {
    // The shape and stroke names are collected once, on the first call, for the help texts.
    static const QList<DecorationOption> options = [] {
        QStringList shapes, strokes;
        for (SelectiveShape s : allCases<SelectiveShape>()) shapes << rawValue(s);
        for (EditorStrokeStyle s : allCases<EditorStrokeStyle>()) strokes << rawValue(s);
        return QList<DecorationOption>{
            {QStringLiteral("--region"), QStringLiteral("SHAPE,CX,CY,W,H[,DEGREES]"), addRegion,
             QStringLiteral("a region that keeps its colour (the rest turns mono); centre and size as\n"
                            "fractions of the photo, rotation in degrees; repeatable. SHAPE is one of:\n") +
                 shapes.join(QStringLiteral(", "))},
            {QStringLiteral("--region-stroke"), QStringLiteral("STYLE[,WIDTH]"), strokeLastRegion,
             QStringLiteral("outlines the region added last; WIDTH 0…1 (default 0.32), STYLE one of:\n") +
                 strokes.join(QStringLiteral(", "))},
        };
    }();
    return options;
}

}  // namespace tessivo::cli
