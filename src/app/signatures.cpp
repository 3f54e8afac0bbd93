// SPDX-License-Identifier: GPL-3.0-or-later
// Signature text of numbers, flags, images, adjustments, regions, stickers, subjects, captions, and
// the joined signatures of the editor preview and the outline preview base.
#include "signatures.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace tessivo {

// Values closer together than half of 0.0001 give the same text. For example, 0.12344 becomes
// 1234.4, written "1234", while 0.12345 becomes 1234.5, written "1235". NaN and both infinities
// are written "0", the same as zero.
QString signatureNumber(double value) {
    if (!std::isfinite(value)) return QStringLiteral("0");
    return QString::number(roundHalfAway(value * 10000.0));
}

QString signatureFlag(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }

// The device pixel ratio is part of the text, so one bitmap shown at two ratios gives two
// signatures. A ratio of 2 is written ":20000".
QString imageSignature(const QImage& image) {
    if (image.isNull()) return QStringLiteral("image:nil");
    return QStringLiteral("cg:%1:%2x%3:%4")
        .arg(QString::number(image.cacheKey()), QString::number(image.width()), QString::number(image.height()),
             signatureNumber(image.devicePixelRatio()));
}

QString adjustmentsSignature(const PhotoAdjustments& a) {
    QStringList parts;
    parts.reserve(qsizetype(adjustmentParameters().size()));
    // Each value is read through the table's member pointer. The count and order of numbers
    // therefore follow adjustmentParameters(), and a parameter added there joins the signature
    // with no change here.
    for (const AdjustmentParameter& p : adjustmentParameters()) parts << signatureNumber(a.*p.field);
    return parts.join(',');
}

QString regionSignature(const ColorRegion& r) {
    // The id is written in upper case without braces, followed by the shape, centre, size,
    // rotation and stroke fields, all joined with ":".
    return QStringList{r.id.toString(QUuid::WithoutBraces).toUpper(),
                       rawValue(r.shape),
                       signatureNumber(r.center.x()),
                       signatureNumber(r.center.y()),
                       signatureNumber(r.size.width()),
                       signatureNumber(r.size.height()),
                       signatureNumber(r.rotation),
                       r.showStroke ? QStringLiteral("stroke:1") : QStringLiteral("stroke:0"),
                       rawValue(r.strokeStyle),
                       signatureNumber(r.strokeWidth)}
        .join(':');
}

QString stickerSignature(const PhotoSticker& s) {
    // The sticker's kind is written by its identity, followed by its placement: centre, scale and
    // rotation.
    return QStringList{s.id.toString(QUuid::WithoutBraces).toUpper(), s.kind.identity(), signatureNumber(s.center.x()),
                       signatureNumber(s.center.y()), signatureNumber(s.scale), signatureNumber(s.rotation)}
        .join(':');
}

namespace {
// Order matters: the same elements in another order give another signature. An empty list gives an
// empty string.
template <typename T, typename F>
QString listSignature(const QList<T>& items, F element) {
    QStringList parts;
    parts.reserve(items.size());
    for (const auto& item : items) parts << element(item);
    return parts.join(',');
}

// Parts shared by the preview and the stroke-preview base signatures; the caller fills in the
// parts that differ (regions, stickers, outline, previewMax).
struct PreviewParts {
    QString regions;
    QString stickers;
    QString subjectStroke;
    QString subject;
    QString previewMax;
};

// The caption's parts: text, visibility, colour, font, scale, layout width, alignment and
// position (-1,-1 while it has none).
void appendCaptionParts(QStringList& parts, const EditorCompositionInput& in) {
    const TextOverlayColor& c = in.nubraTextColor;
    const QPointF position = in.nubraTextPosition.value_or(QPointF(-1, -1));
    // The numbers in one part are joined with ",", so the colour and the position each stay a
    // single "|"-separated part.
    const auto numbers = [](std::initializer_list<double> values) {
        QStringList texts;
        for (double v : values) texts << signatureNumber(v);
        return texts.join(',');
    };
    parts << QStringLiteral("nubraText:") + in.nubraText
          << QStringLiteral("nubraTextVisible:") + signatureFlag(in.nubraTextIsVisible)
          << QStringLiteral("nubraTextColor:") + numbers({c.red, c.green, c.blue, c.alpha})
          << QStringLiteral("nubraTextFont:") + (in.nubraTextFont ? rawValue(*in.nubraTextFont) : QString())
          << QStringLiteral("nubraTextScale:") + signatureNumber(in.nubraTextScale)
          << QStringLiteral("nubraTextLayoutWidth:") + signatureNumber(in.nubraTextLayoutWidth)
          << QStringLiteral("nubraTextAlignment:") + rawValue(in.nubraTextAlignment)
          << QStringLiteral("nubraTextPosition:") + numbers({position.x(), position.y()});
}

// The document's parts in a fixed order, separated by "|": the source, the look (filter and
// adjustments), the layers (regions, stickers), the subject (mask, outline), the colour-keep
// mode, the Nubra style, the caption, the compare switch and the render size.
QString joinPreviewParts(const EditorCompositionInput& in, bool colorRange, const PreviewParts& p) {
    QStringList parts;
    // There are twenty parts: 3 for source, filter and adjustments; 2 for the layers; 3 for the
    // subject; 1 each for colour keep and Nubra style; 8 for the caption; and 1 each for the
    // compare switch and previewMax.
    parts.reserve(20);
    parts << imageSignature(in.source) << rawValue(in.filter) << adjustmentsSignature(in.adjustments);
    parts << p.regions << p.stickers;
    parts << imageSignature(in.subjectMask) << p.subjectStroke << p.subject;
    parts << QStringLiteral("colorRange:") + signatureFlag(colorRange);
    parts << QStringLiteral("nubra:") + rawValue(in.nubraStyle);
    appendCaptionParts(parts, in);
    parts << QStringLiteral("original:") + signatureFlag(in.showOriginalImage);
    parts << p.previewMax;
    return parts.join('|');
}
}  // namespace

QString regionsSignature(const QList<ColorRegion>& regions) { return listSignature(regions, regionSignature); }
QString stickersSignature(const QList<PhotoSticker>& stickers) { return listSignature(stickers, stickerSignature); }

QString filteredSourceSignature(const QImage& previewSource, PhotoFilter filter, const PhotoAdjustments& adjustments) {
    return imageSignature(previewSource) + '|' + rawValue(filter) + '|' + adjustmentsSignature(adjustments);
}

QString editorPreviewSignature(const EditorCompositionInput& input, bool colorRange, std::optional<int> previewMax) {
    PreviewParts p;
    p.regions = regionsSignature(input.regions);
    p.stickers = stickersSignature(input.stickers);
    p.subjectStroke = QStringLiteral("subjectStroke:") + signatureFlag(input.showStroke);
    p.subject = QStringLiteral("subject:") + rawValue(input.strokeStyle) + ':' + signatureNumber(input.strokeWidth);
    // previewMax is scaled like any number, so 1024 is written "previewMax:10240000". A full
    // preview (none) is written "previewMax:0".
    p.previewMax = QStringLiteral("previewMax:") + (previewMax ? signatureNumber(*previewMax) : QStringLiteral("0"));
    return joinPreviewParts(input, colorRange, p);
}

// Regions, stickers and the outline are fixed to constants. Changing them, or the outline's style
// or width, therefore leaves this base signature unchanged, so the still base under the live
// outline need not be rendered again.
QString subjectStrokePreviewBaseSignature(const EditorCompositionInput& input, bool colorRange) {
    PreviewParts p;
    p.subjectStroke = QStringLiteral("subjectStroke:0");
    p.subject = QStringLiteral("subject:none:0");
    p.previewMax = QStringLiteral("previewMax:0");
    return joinPreviewParts(input, colorRange, p);
}

std::optional<QString> subjectStrokeOverlayKey(const QImage& mask, EditorStrokeStyle style, double width) {
    // No key is given when there is no outline to draw: style none, or no mask.
    if (style == EditorStrokeStyle::none || mask.isNull()) return std::nullopt;
    // NaN is handled first because std::clamp would pass it through. Width 1.7 is clamped to 1 and
    // written "10000"; width -0.2 becomes "0".
    const double clamped = std::isnan(width) ? 0.0 : std::clamp(width, 0.0, 1.0);
    return QStringLiteral("%1-%2x%3-%4-%5")
        .arg(QString::number(mask.cacheKey()), QString::number(mask.width()), QString::number(mask.height()),
             rawValue(style), signatureNumber(clamped));
}

// Identification results are keyed by the source bitmap alone, with the same text as
// imageSignature.
QString identificationSourceSignature(const QImage& input) { return imageSignature(input); }

}  // namespace tessivo
