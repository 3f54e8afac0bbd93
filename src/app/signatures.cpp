#include "signatures.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace tessivo {

QString signatureNumber(double value) {
    if (!std::isfinite(value)) return QStringLiteral("0");
    return QString::number(roundHalfAway(value * 10000.0));
}

QString signatureFlag(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }

QString imageSignature(const QImage& image) {
    if (image.isNull()) return QStringLiteral("image:nil");
    return QStringLiteral("cg:%1:%2x%3:%4")
        .arg(QString::number(image.cacheKey()), QString::number(image.width()), QString::number(image.height()),
             signatureNumber(image.devicePixelRatio()));
}

QString adjustmentsSignature(const PhotoAdjustments& a) {
    QStringList parts;
    parts.reserve(qsizetype(adjustmentParameters().size()));
    for (const AdjustmentParameter& p : adjustmentParameters()) parts << signatureNumber(a.*p.field);
    return parts.join(',');
}

QString regionSignature(const ColorRegion& r) {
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
    return QStringList{s.id.toString(QUuid::WithoutBraces).toUpper(), s.kind.identity(), signatureNumber(s.center.x()),
                       signatureNumber(s.center.y()), signatureNumber(s.scale), signatureNumber(s.rotation)}
        .join(':');
}

namespace {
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

QString joinPreviewParts(const EditorCompositionInput& in, bool colorRange, const PreviewParts& p) {
    const TextOverlayColor& c = in.nubraTextColor;
    const QPointF position = in.nubraTextPosition.value_or(QPointF(-1, -1));
    QStringList parts;
    parts.reserve(20);
    parts << imageSignature(in.source)                                              // 1
          << rawValue(in.filter)                                                    // 2
          << adjustmentsSignature(in.adjustments)                                   // 3
          << p.regions                                                              // 4
          << p.stickers                                                             // 5
          << imageSignature(in.subjectMask)                                         // 6
          << p.subjectStroke                                                        // 7
          << p.subject                                                              // 8
          << QStringLiteral("colorRange:") + signatureFlag(colorRange)              // 9
          << QStringLiteral("nubra:") + rawValue(in.nubraStyle)                     // 10
          << QStringLiteral("nubraText:") + in.nubraText                            // 11
          << QStringLiteral("nubraTextVisible:") + signatureFlag(in.nubraTextIsVisible)  // 12
          << QStringLiteral("nubraTextColor:") +
                 QStringList{signatureNumber(c.red), signatureNumber(c.green), signatureNumber(c.blue),
                             signatureNumber(c.alpha)}
                     .join(',')                                                     // 13
          << QStringLiteral("nubraTextFont:") + (in.nubraTextFont ? rawValue(*in.nubraTextFont) : QString())  // 14
          << QStringLiteral("nubraTextScale:") + signatureNumber(in.nubraTextScale)                        // 15
          << QStringLiteral("nubraTextLayoutWidth:") + signatureNumber(in.nubraTextLayoutWidth)            // 16
          << QStringLiteral("nubraTextAlignment:") + rawValue(in.nubraTextAlignment)                       // 17
          << QStringLiteral("nubraTextPosition:") + signatureNumber(position.x()) + ',' +
                 signatureNumber(position.y())                                                             // 18
          << QStringLiteral("original:") + signatureFlag(in.showOriginalImage)                             // 19
          << p.previewMax;                                                                                 // 20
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
    p.previewMax = QStringLiteral("previewMax:") + (previewMax ? signatureNumber(*previewMax) : QStringLiteral("0"));
    return joinPreviewParts(input, colorRange, p);
}

QString subjectStrokePreviewBaseSignature(const EditorCompositionInput& input, bool colorRange) {
    PreviewParts p;
    p.subjectStroke = QStringLiteral("subjectStroke:0");
    p.subject = QStringLiteral("subject:none:0");
    p.previewMax = QStringLiteral("previewMax:0");
    return joinPreviewParts(input, colorRange, p);
}

std::optional<QString> subjectStrokeOverlayKey(const QImage& mask, EditorStrokeStyle style, double width) {
    if (style == EditorStrokeStyle::none || mask.isNull()) return std::nullopt;
    const double clamped = std::isnan(width) ? 0.0 : std::clamp(width, 0.0, 1.0);
    return QStringLiteral("%1-%2x%3-%4-%5")
        .arg(QString::number(mask.cacheKey()), QString::number(mask.width()), QString::number(mask.height()),
             rawValue(style), signatureNumber(clamped));
}

QString identificationSourceSignature(const QImage& input) { return imageSignature(input); }

}  // namespace tessivo
