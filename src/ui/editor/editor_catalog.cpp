// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's fixed tables for QML, built from the document's enumerations and the render
// catalogue so that the panels never repeat a range, an image name or an order of their own.
#include "editor_catalog.h"

#include "document/catalog.h"
#include "document/types.h"
#include "render/assets/assets.h"
#include "render/layers/caption_layout.h"
#include "render/layers/photo_frames.h"
#include "render/layers/print_layout.h"
#include "render/layers/shape_vectors.h"
#include "render/outlines/outline_style.h"
#include "ui/localization.h"

#include <QPainter>
#include <array>

namespace tessivo {

namespace {

// A function-local static exists on first use, whatever the start-up order. Because the QML
// property is CONSTANT, the value has to be set before QML reads it.
QString& initialPanelStateValue() {
    static QString state;
    return state;
}

int& initialToolValue() {
    // -1 stands for no tool asked for.
    static int tool = -1;
    return tool;
}

}  // namespace

QVariantList EditorCatalog::adjustmentKinds() {
    QVariantList kinds;
    // One map per case, in allCases order, which is the order the adjustment row shows; "adjust."
    // plus the raw value forms the label's text key.
    for (PhotoAdjustmentKind kind : allCases<PhotoAdjustmentKind>()) {
        kinds << QVariantMap{{"kind", int(kind)},
                             {"key", QStringLiteral("adjust.") + rawValue(kind)},
                             {"symbol", QString::fromUtf8(adjustmentParameter(kind).symbol)},
                             {"minimum", PhotoAdjustments::minimum(kind)},
                             {"maximum", PhotoAdjustments::maximum(kind)},
                             {"neutral", PhotoAdjustments::neutralValue(kind)}};
    }
    return kinds;
}

QString EditorCatalog::adjustmentDisplayText(int kind, double value) {
    // The value goes through a PhotoAdjustments, so it is clamped and formatted by the document's
    // own rule and not a copy of it.
    PhotoAdjustments adjustments;
    adjustments.set(PhotoAdjustmentKind(kind), value);
    return adjustments.displayText(PhotoAdjustmentKind(kind));
}

bool EditorCatalog::isAdjustmentChanged(int kind, double value) {
    // A kind outside the enumeration is never reported as changed, rather than being cast.
    if (!isAdjustmentKind(kind)) return false;
    // The test is on the distance from the kind's neutral value, so a kind whose neutral is not
    // zero is judged like the others.
    return isAdjustmentChange(value - adjustmentParameter(PhotoAdjustmentKind(kind)).neutral);
}

QVariantList EditorCatalog::strokeStyles() {
    QVariantList styles;
    for (EditorStrokeStyle style : allCases<EditorStrokeStyle>()) {
        const QString image = QString::fromUtf8(outlineStyleParameters(style).panelImage);
        styles << QVariantMap{{"style", int(style)},
                              {"image", image},
                              {"symbol", image.isEmpty() ? QStringLiteral("nosign") : QString()}};
    }
    return styles;
}

QList<QColor> EditorCatalog::captionColors() {
    static constexpr std::array<double, 12> hues{0.55, 0.61, 0.67, 0.73, 0.79, 0.87, 0.96, 0.04, 0.10, 0.16, 0.25, 0.33};
    static constexpr std::array<std::array<double, 2>, 6> shades{
        {{0.92, 0.30}, {0.92, 0.46}, {0.88, 0.62}, {0.82, 0.78}, {0.62, 0.92}, {0.32, 0.98}}};
    QList<QColor> colors;
    for (int i = 0; i < 12; ++i) {
        // The first row is 12 greys from white (i = 0 gives 11/11 = 1) to black (i = 11 gives 0).
        const float grey = float(11 - i) / 11.0f;
        colors << QColor::fromRgbF(grey, grey, grey, 1);
    }
    for (const auto& shade : shades)
        for (double hue : hues) colors << QColor::fromHsvF(float(hue), float(shade[0]), float(shade[1]), 1).toRgb();
    return colors;
}

// The tessivo:: qualifier reaches the free function of the same name; without it this static would
// call itself.
QString EditorCatalog::captionFontName(int font) { return tessivo::captionFontName(NubraTextFont(font)); }

namespace {

// Each frame style with its button's artwork and the photo window in it: the small portrait card, or
// the landscape card for landscape prints.
QVariantList frameStylesOf(bool landscape) {
    QVariantList styles;
    for (PhotoFrameStyle style : allCases<PhotoFrameStyle>()) {
        const QString card = tessivo::frameArtworkName(style, true);
        // Portrait thumbnails come from frameThumbnailName, with Assets::exists deciding which
        // names are present. Landscape uses the card artwork only when it is named and exists;
        // otherwise the thumbnail is empty.
        const QString thumbnail = !landscape                                ? frameThumbnailName(style, [](const QString& n) { return Assets::exists(n); })
                                  : !card.isEmpty() && Assets::exists(card) ? card
                                                                            : QString();
        styles << QVariantMap{{"style", int(style)}, {"thumbnail", thumbnail}, {"window", tessivo::frameWindow(style, landscape)}};
    }
    return styles;
}

}  // namespace

QVariantList EditorCatalog::frameStyles() { return frameStylesOf(false); }

QVariantList EditorCatalog::landscapeFrameStyles() { return frameStylesOf(true); }

QRectF EditorCatalog::frameWindow(int style) { return tessivo::frameWindow(PhotoFrameStyle(style)); }

QVariantMap EditorCatalog::printLayout(const QVariant& value, int frameStyle) {
    // Anything that is not an image, or a null image, falls back to a 3 : 4 size. The print is
    // laid out with the photo centred, at (0.5, 0.5).
    const QImage photo = value.canConvert<QImage>() ? value.value<QImage>() : QImage();
    const QSizeF size = photo.isNull() ? QSizeF(3, 4) : photo.deviceIndependentSize();
    return printLayoutMap(tessivo::printLayout(size, PhotoFrameStyle(frameStyle), QPointF(0.5, 0.5)));
}

QVariantList EditorCatalog::nubraStyles() {
    QVariantList styles;
    for (NubraStyle style : allCases<NubraStyle>())
        styles << QVariantMap{{"style", int(style)},
                              {"image", nubraPickerImageName(style)},
                              {"styleName", style == NubraStyle::none ? QString() : rawValue(style)}};
    return styles;
}

QString EditorCatalog::helpLanguage(const QStringList& preferredLanguages) { return catalogueLanguage(preferredLanguages); }

QString EditorCatalog::localizedText(const QString& key, const QString& language) { return localizedString(key, language); }

QString EditorCatalog::helpFontName(const QString& language) {
    // Only the two Chinese script tags get fonts of their own; every other language gets
    // ReenieBeanie.
    if (language == QLatin1String("zh-Hans")) return QStringLiteral("fululingganhechati-Regular");
    if (language == QLatin1String("zh-Hant")) return QStringLiteral("LRWFZYSS");
    return QStringLiteral("ReenieBeanie");
}

QImage EditorCatalog::tintedArtwork(const QString& name, const QColor& color, int pixelSize) {
    const QSize natural = Assets::naturalSize(name);
    // Unknown artwork, a size of zero or less, or an invalid colour gives a null image.
    if (natural.isEmpty() || pixelSize <= 0 || !color.isValid()) return {};
    // The artwork is scaled to keep its proportions: a natural size of 60×30 at pixelSize 40
    // becomes 40×20. The premultiplied format is what the compositing below needs.
    QImage image = Assets::image(name, natural.scaled(pixelSize, pixelSize, Qt::KeepAspectRatio))
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // SourceIn keeps the artwork's alpha and replaces its colour, so a white-on-transparent
    // template takes the given colour with its soft edges intact.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

QImage EditorCatalog::shapeIcon(int shape, int pixelSize, const QColor& color) {
    // The shape index is checked against the number of SelectiveShape cases before it is cast.
    if (pixelSize <= 0 || !color.isValid() || shape < 0 || shape >= int(allCases<SelectiveShape>().size())) return {};
    QImage image(pixelSize, pixelSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset is 8% on each side: at pixelSize 50 the shape fills (4, 4, 42, 42).
    const double inset = pixelSize * 0.08;
    painter.fillPath(shapeVector(SelectiveShape(shape)).path(QRectF(inset, inset, pixelSize - 2 * inset, pixelSize - 2 * inset)),
                     color);
    return image;
}

QString EditorCatalog::limitedCaptionDraft(const QString& text) {
    // The draft is cut by user-perceived characters, not code units, to the same limit the
    // document applies to captions.
    return truncatedToCharacters(text, TextOverlay::maximumLength);
}

void EditorCatalog::setInitialPanelState(const QString& state) { initialPanelStateValue() = state; }
QString EditorCatalog::initialPanelState() { return initialPanelStateValue(); }
void EditorCatalog::setInitialTool(int tool) { initialToolValue() = tool; }
int EditorCatalog::initialTool() { return initialToolValue(); }

}  // namespace tessivo
