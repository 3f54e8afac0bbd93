// SPDX-License-Identifier: GPL-3.0-or-later
// What the editor screen and its tool panels read from the store and the few panel operations
// that the editing operations do not cover: caption values, adjustment values, the outline
// panel's style and width, subjects with thumbnails, sticker categories, the frame-preview
// thumbnail and the caption fonts in the order of the current language.
#include "tessivo_store.h"

#include "document/catalog.h"
#include "render/layers/sticker_images.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tessivo {

namespace {

// Images whose longer side is at or below this are used as the thumbnail unscaled; larger ones are
// scaled to fit a 240×240 box, so a 4000×3000 photo becomes 240×180.
constexpr int editorThumbnailLongestSide = 240;
// writeAdjustment uses this delay and the size cap below while a slider is dragged, so each move
// asks for a smaller, slightly delayed preview instead of a full one.
constexpr qint64 interactivePreviewDelayMs = 35;
constexpr int interactivePreviewLongestSide = 840;

// Pins a colour component into 0…1, so 1.3 becomes 1.0 and −0.2 becomes 0.0.
double unitComponent(double v) { return std::clamp(v, 0.0, 1.0); }

// An id that QUuid cannot parse gives a null uuid and returns none at once; otherwise the first
// asset with that id is returned.
std::optional<UserStickerAsset> findUserSticker(const QList<UserStickerAsset>& stickers, const QString& id) {
    const QUuid uuid = QUuid::fromString(id);
    if (uuid.isNull()) return std::nullopt;
    for (const auto& asset : stickers)
        if (asset.id == uuid) return asset;
    return std::nullopt;
}

}  // namespace

// Forwards the many fine-grained change signals to the aggregate ones the panels bind to, so one
// binding refreshes when any input changes; Qt adds a new connection on each call, so calling this
// twice would fire each forwarded signal twice.
void TessivoStore::connectEditorSurface() {
    for (auto signal : {&TessivoStore::strokeStyleChanged, &TessivoStore::showStrokeChanged, &TessivoStore::strokeWidthChanged,
                        &TessivoStore::selectedRegionIDsChanged, &TessivoStore::colorRegionsChanged,
                        &TessivoStore::regionShowStrokeChanged, &TessivoStore::regionStrokeStyleChanged,
                        &TessivoStore::regionStrokeWidthChanged})
        connect(this, signal, this, &TessivoStore::panelStrokeChanged);
    connect(this, &TessivoStore::detectedSubjectsChanged, this, &TessivoStore::editorSubjectsChanged);
    connect(this, &TessivoStore::selectedSubjectIDsChanged, this, &TessivoStore::editorSubjectsChanged);
    for (auto signal : {&TessivoStore::editorPreviewImageChanged, &TessivoStore::previewSourceImageChanged,
                        &TessivoStore::sourceImageChanged})
        connect(this, signal, this, &TessivoStore::editorThumbnailImageChanged);
    for (auto signal : {&TessivoStore::sourceImageChanged, &TessivoStore::previewSourceImageChanged,
                        &TessivoStore::selectedFrameStyleChanged, &TessivoStore::printOffsetChanged})
        connect(this, signal, this, &TessivoStore::printLayoutChanged);
}

// Each stored component is clamped before it reaches QColor, so out-of-range values in the
// document give a valid colour.
QColor TessivoStore::captionColor() const {
    const TextOverlayColor& c = m_document.caption.color;
    return QColor::fromRgbF(float(unitComponent(c.red)), float(unitComponent(c.green)), float(unitComponent(c.blue)),
                            float(unitComponent(c.alpha)));
}

// Values follow the order of allCases, so index i of the list belongs to the i-th adjustment kind.
QList<double> TessivoStore::adjustmentValues() const {
    QList<double> values;
    for (PhotoAdjustmentKind kind : allCases<PhotoAdjustmentKind>()) values << m_document.photoAdjustments.value(kind);
    return values;
}

// Sorted so the list does not depend on the set's iteration order and compares equal for the same
// selection.
QStringList TessivoStore::selectedRegionIDStrings() const {
    QStringList ids;
    for (const QUuid& id : m_selectedRegionIDs) ids << id.toString(QUuid::WithoutBraces);
    ids.sort();
    return ids;
}

// One map per detected subject, in document order, with its brace-free id, whether it is selected
// and its thumbnail.
QVariantList TessivoStore::editorSubjects() const {
    QVariantList subjects;
    for (const DetectedSubject& subject : m_document.detectedSubjects) {
        QVariantMap entry;
        entry.insert(QStringLiteral("id"), subject.id.toString(QUuid::WithoutBraces));
        entry.insert(QStringLiteral("selected"), m_document.selectedSubjectIDs.contains(subject.id));
        entry.insert(QStringLiteral("thumbnail"), subject.thumbnail);
        subjects << entry;
    }
    return subjects;
}

// For a built-in sticker userStickerID is empty; for a user sticker assetName is empty unless
// builtInAssetName is set; key is the sticker's identity in both cases.
QVariantList TessivoStore::stickerCategoryList() const {
    QVariantList categories;
    for (const StickerCategory& category : stickerCategories(m_userStickers)) {
        QVariantList stickers;
        for (const StickerKind& kind : category.stickers) {
            QVariantMap sticker;
            sticker.insert(QStringLiteral("key"), kind.identity());
            sticker.insert(QStringLiteral("assetName"), kind.builtInAssetName.value_or(QString()));
            sticker.insert(QStringLiteral("userStickerID"),
                           kind.userSticker ? kind.userSticker->id.toString(QUuid::WithoutBraces) : QString());
            stickers << sticker;
        }
        QVariantMap entry;
        entry.insert(QStringLiteral("id"), category.id);
        entry.insert(QStringLiteral("title"), category.title);
        entry.insert(QStringLiteral("stickers"), stickers);
        categories << entry;
    }
    return categories;
}

// Picks the edited preview, or the preview source when that is null or the original is being
// shown, then the full source; with none of them the result is a null image.
QImage TessivoStore::editorThumbnailImage() const {
    QImage source = m_editorPreviewImage;
    if (source.isNull() || m_showOriginalImage) source = m_previewSourceImage;
    if (source.isNull()) source = m_sourceImage;
    if (source.isNull()) return {};
    // The scaled copy is rebuilt only when the chosen image's cache key differs from the cached
    // one, so switching between preview and original rescales once per switch.
    if (source.cacheKey() != editorThumbnailSourceKey_ || editorThumbnailCache_.isNull()) {
        const bool small = std::max(source.width(), source.height()) <= editorThumbnailLongestSide;
        editorThumbnailCache_ = small ? source
                                      : source.scaled(editorThumbnailLongestSide, editorThumbnailLongestSide, Qt::KeepAspectRatio,
                                                      Qt::SmoothTransformation);
        editorThumbnailSourceKey_ = source.cacheKey();
    }
    return editorThumbnailCache_;
}

// The fonts are returned as their integer enum values in the picker order of the current locale.
QList<int> TessivoStore::captionFontOrder() const {
    QList<int> fonts;
    for (NubraTextFont font : fontPickerOrder(localeInfo())) fonts << int(font);
    return fonts;
}

// Passing none removes the override; the signal is emitted even when the value is the same.
void TessivoStore::setLocaleInfo(std::optional<LocaleInfo> locale) {
    localeInfoOverride_ = std::move(locale);
    emit localeInfoChanged();
}

// A NaN value is ignored without rendering. The document is changed through setPhotoAdjustments,
// then an interactive edit asks for a capped, delayed preview and a final edit for a full one.
void TessivoStore::writeAdjustment(PhotoAdjustmentKind kind, double value, bool interactive) {
    if (std::isnan(value)) return;
    PhotoAdjustments adjustments = m_document.photoAdjustments;
    adjustments.set(kind, value);
    setPhotoAdjustments(adjustments);  // signals only on a real change
    if (interactive)
        requestEditorPreviewRender(interactivePreviewDelayMs, interactivePreviewLongestSide);
    else
        requestEditorPreviewRender();
}

// A missing, non-numeric or infinite width still ends the edit, but with none instead of a value.
void TessivoStore::finishStrokeWidthEditing(const QVariant& width) {
    bool ok = false;
    const double value = width.toDouble(&ok);
    endRegionStrokeWidthEditing(width.isValid() && ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt);
}

// The scale flag is false on both sides of the setter, so the setter starts from a cleared flag
// and leaves none set for the next gesture.
void TessivoStore::commitCaptionScale(double scale) {
    nubraTextScaleHasPushedSnapshot = false;
    setCaptionScale(scale);
    nubraTextScaleHasPushedSnapshot = false;
}

// Accepts a colour name or hex string such as "#ff0000" as well as a QColor; anything that does
// not give a valid colour is ignored.
void TessivoStore::commitCaptionColor(const QVariant& value) {
    const QColor color = value.typeId() == QMetaType::QString ? QColor::fromString(value.toString()) : value.value<QColor>();
    if (!color.isValid()) return;
    nubraTextColorHasPushedSnapshot = false;
    setCaptionColor(color.redF(), color.greenF(), color.blueF(), color.alphaF());
    nubraTextColorHasPushedSnapshot = false;
}

namespace {

// sRGB channel (0…255) to linear light.
double linearChannel(int value) {
    // Standard sRGB decoding: 128 gives c ≈ 0.502, above 0.04045, so ((0.502 + 0.055) / 1.055)^2.4
    // ≈ 0.216.
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Mean relative luminance (0…1) of the image inside a normalised rectangle, measured on a small
// copy; none when the rectangle holds no pixel of it.
std::optional<double> meanLuminance(const QImage& image, const QRectF& normalized) {
    if (image.isNull()) return std::nullopt;
    // Stretching to a fixed 96×96 lets the normalised rectangle map onto the copy by simple
    // multiplication, whatever the photo's aspect ratio.
    const QImage small = image.scaled(96, 96, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    // A rectangle (0.4, 0.45, 0.2, 0.1) becomes (38.4, 43.2, 19.2, 9.6), and the aligned rectangle
    // covers x 38…57 and y 43…52; parts outside the copy are cut off.
    const QRect area = QRectF(normalized.x() * small.width(), normalized.y() * small.height(), normalized.width() * small.width(),
                              normalized.height() * small.height())
                           .toAlignedRect()
                           .intersected(small.rect());
    // The caption box lies wholly outside the photo or has no area.
    if (area.isEmpty()) return std::nullopt;
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(small.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            sum += 0.2126 * linearChannel(qRed(row[x])) + 0.7152 * linearChannel(qGreen(row[x])) + 0.0722 * linearChannel(qBlue(row[x]));
    }
    return sum / (double(area.width()) * area.height());
}

}  // namespace

// Runs only while the caption has no text; once text exists the caption is left as it is.
void TessivoStore::applyOfferedCaptionFontIfFresh() {
    if (!m_document.caption.content.isEmpty()) return;
    TextOverlay caption = m_document.caption;
    // A font the user chose is kept.
    const QList<NubraTextFont> offered = fontPickerOrder(localeInfo());
    if (!offered.isEmpty() && caption.font == TextOverlay{}.font) caption.font = offered.first();
    // A colour the user chose is kept; the default black becomes white over a dark photo: of black
    // and white, the one with the higher contrast against the mean luminance under the caption's
    // box (the two contrast ratios are equal at a luminance of 0.179).
    if (caption.color == TextOverlayColor::defaultColor()) {
        // The box is centred on the caption's own position, else on the selected subject, else on
        // the photo's centre.
        const QPointF centre = caption.position ? *caption.position
                               : m_selectedSubjectBounds ? m_selectedSubjectBounds->center()
                                                         : QPointF(0.5, 0.5);
        // Width is the layout width and height the scale times 0.24, both in photo-relative units;
        // a scale of 1 covers about a quarter of the photo's height.
        const double width = std::clamp(caption.layoutWidth, TextOverlay::minimumLayoutWidth, TextOverlay::maximumLayoutWidth);
        const double height = std::clamp(caption.scale, TextOverlay::minimumScale, TextOverlay::maximumScale) * 0.24;
        // Measures the edited preview when there is one, else the unedited preview source.
        const QImage& photo = m_editorPreviewImage.isNull() ? m_previewSourceImage : m_editorPreviewImage;
        const auto luminance = meanLuminance(photo, QRectF(centre.x() - width / 2, centre.y() - height / 2, width, height));
        // A mean luminance of 0.1 turns the caption white; with no measurement the default colour
        // stays.
        if (luminance && *luminance < 0.179) caption.color = TextOverlayColor{1, 1, 1, 1};
    }
    // Skips the setter when neither font nor colour changed.
    if (caption == m_document.caption) return;
    setTextOverlay(caption);
}

// Returns false only for an empty asset name.
bool TessivoStore::addBuiltInSticker(const QString& assetName) {
    if (assetName.isEmpty()) return false;
    addSticker(StickerKind::builtIn(assetName));
    return true;
}

// Returns false when the id matches no user sticker or its image cannot be loaded; the loaded
// image is handed to addSticker.
bool TessivoStore::addUserStickerByID(const QString& id) {
    const auto asset = findUserSticker(m_userStickers, id);
    if (!asset) return false;
    const StickerKind kind = StickerKind::user(*asset);
    const QImage image = stickerImage(kind);
    if (image.isNull()) return false;
    addSticker(kind, image);
    return true;
}

// Gives a null image for an unknown id.
QImage TessivoStore::userStickerThumbnail(const QString& id) const {
    const auto asset = findUserSticker(m_userStickers, id);
    return asset ? stickerThumbnail(StickerKind::user(*asset)) : QImage();
}

}  // namespace tessivo
