// SPDX-License-Identifier: GPL-3.0-or-later
// Editing operations of the tools: regions, stickers, outline, frame, adjustments, subject style.
// Each change goes through editDocument, which tests whether the document really changes and only
// then records one undo step, before the change. Canvas gestures are the exception by design: they
// record their step when they begin (beginRegionGesture, beginStickerGesture, width editing) and
// commit without another.
#include "tessivo_store.h"

#include "usage_events.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessivo {

namespace {

constexpr double strokeWidthTolerance = 0.001;
constexpr double newStickerScale = 0.24;
// The smallest region side and sticker scale a pinch on the canvas leaves (CanvasController).
constexpr double smallestRegionSide = 0.08, smallestStickerScale = 0.06;
constexpr double newRegionSide = 0.4;
constexpr double newRegionStep = 0.06;

bool isLiveDrawnTool(EditorTool tool) {
    return tool == EditorTool::shape || tool == EditorTool::sticker || tool == EditorTool::stroke;
}

double clampedUnit(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); }

}  // namespace

bool TessivoStore::hasRegion(const QUuid& id) const {
    return std::any_of(m_document.colorRegions.begin(), m_document.colorRegions.end(), [&](const ColorRegion& r) { return r.id == id; });
}
bool TessivoStore::hasSticker(const QUuid& id) const {
    return std::any_of(m_document.stickers.begin(), m_document.stickers.end(), [&](const PhotoSticker& s) { return s.id == id; });
}
bool TessivoStore::hasSubject(const QUuid& id) const {
    return std::any_of(m_document.detectedSubjects.begin(), m_document.detectedSubjects.end(), [&](const DetectedSubject& s) { return s.id == id; });
}

// Without colour keep the preview is the plain filtered photo and the screen draws the rest live.
void TessivoStore::clearPreviewForLiveTools() {
    setEditorPreviewImage({});
    renderedEditorPreviewSignature.reset();
    cancelEditorPreviewRender();
}

// ---- Tools ----------------------------------------------------------------------------------------

void TessivoStore::selectTool(EditorTool tool) {
    if (rawValue(tool) == rawValue(m_editorTool)) return;
    setEditorToolField(tool);
    if (tool != EditorTool::text) setIsNubraTextSelected(false);
    if (tool == EditorTool::nubra) UsageEvents::nubraOpen(analytics_);
    if (isLiveDrawnTool(tool) && !hasColorKeepContent()) clearPreviewForLiveTools();
    if (!isDirectManipulationTool(tool) || hasColorKeepContent()) requestEditorPreviewRender();
}

// ---- Regions --------------------------------------------------------------------------------------

void TessivoStore::selectRegion(const QUuid& id, bool additive) {
    if (!hasRegion(id)) return;
    QSet<QUuid> selection = additive ? m_selectedRegionIDs : QSet<QUuid>{};
    selection.insert(id);
    if (selection == m_selectedRegionIDs && !m_selectedStickerID) return;
    setSelectedRegionIDs(selection);
    setSelectedStickerID(std::nullopt);
}

void TessivoStore::beginRegionGesture(const QUuid& id) {
    if (!hasRegion(id)) return;
    selectRegion(id, false);
    pushSnapshot();
}

void TessivoStore::deleteRegion(const QUuid& id) {
    if (!editDocument([&](EditorDocument& d) { d.colorRegions.removeIf([&](const ColorRegion& r) { return r.id == id; }); })) return;
    QSet<QUuid> selection = m_selectedRegionIDs;
    selection.remove(id);
    setSelectedRegionIDs(selection);
}

void TessivoStore::clearCanvasSelection() {
    if (m_selectedRegionIDs.isEmpty() && !m_selectedStickerID) return;
    setSelectedRegionIDs({});
    setSelectedStickerID(std::nullopt);
}

bool TessivoStore::commitRegionEdit(const ColorRegion& region) {
    QList<ColorRegion> regions = m_document.colorRegions;
    auto it = std::find_if(regions.begin(), regions.end(), [&](const ColorRegion& r) { return r.id == region.id; });
    if (it == regions.end()) return false;
    *it = region;
    setColorRegions(regions);
    requestEditorPreviewRender();
    return true;
}

void TessivoStore::selectShape(SelectiveShape shape) { setSelectedShapeField(shape); }

QUuid TessivoStore::addColorRegion(std::optional<QPointF> center) {
    ColorRegion region;
    region.id = QUuid::createUuid();
    region.shape = m_selectedShape;
    region.showStroke = m_document.regionShowStroke;
    region.strokeStyle = m_document.regionStrokeStyle;
    region.strokeWidth = m_document.regionStrokeWidth;
    // Sizes and the default place are fractions of the part of the photo the print shows, so a new
    // region lands on the visible photo at the same size whatever the photo's shape.
    const QRectF visible = visiblePhotoRect();
    region.size = QSizeF(std::max(newRegionSide * visible.width(), smallestRegionSide),
                         std::max(newRegionSide * visible.height(), smallestRegionSide));
    region.rotation = 0;
    if (center) {
        region.center = QPointF(clampedUnit(center->x()), clampedUnit(center->y()));
    } else {
        // Step each new region down and to the right so that it does not hide the previous one.
        const double step = newRegionStep * double(m_document.colorRegions.size() % 4);
        const double at = 0.5 - 1.5 * newRegionStep + step;
        region.center = QPointF(visible.x() + at * visible.width(), visible.y() + at * visible.height());
    }
    editDocument([&](EditorDocument& d) { d.colorRegions.append(region); });
    setSelectedRegionIDs({region.id});
    setSelectedStickerID(std::nullopt);
    return region.id;
}

// ---- Stickers -------------------------------------------------------------------------------------

void TessivoStore::selectSticker(const QUuid& id) {
    if (!hasSticker(id)) return;
    if (m_selectedStickerID == id && m_selectedRegionIDs.isEmpty()) return;
    setSelectedStickerID(id);
    setSelectedRegionIDs({});
}

TessivoStore::StickerGesture TessivoStore::beginStickerGesture(const QUuid& id) {
    if (!hasSticker(id)) return {};
    selectSticker(id);
    pushSnapshot();
    return {stickerCollectionGeneration, true};
}

QUuid TessivoStore::addSticker(const StickerKind& kind, const QImage& userImage) {
    const int n = int(m_document.stickers.size());
    PhotoSticker sticker;
    sticker.id = QUuid::createUuid();
    sticker.kind = kind;
    // The spread of new stickers covers the part of the photo the print shows (the whole photo
    // when it fits its print), and the size is a share of that part's width.
    const QRectF visible = visiblePhotoRect();
    sticker.scale = std::max(newStickerScale * visible.width(), smallestStickerScale);
    sticker.center = QPointF(visible.x() + visible.width() * (0.28 + 0.14 * (n % 4)),
                             visible.y() + visible.height() * (0.18 + 0.11 * (n % 3)));
    sticker.rotation = (9.0 * (n % 5) - 18.0) * std::numbers::pi / 180.0;
    if (kind.userSticker) sticker.imageOverride = userImage;
    // The preview is asked for below, once the selection is in place.
    editDocument([&](EditorDocument& d) { d.stickers.append(sticker); }, {.render = EditRender::none});
    ++stickerCollectionGeneration;
    setSelectedStickerID(sticker.id);
    setSelectedRegionIDs({});
    if (!hasColorKeepContent()) clearPreviewForLiveTools();
    if (!isDirectManipulationTool(m_editorTool)) requestEditorPreviewRender();
    return sticker.id;
}

void TessivoStore::deleteSticker(const QUuid& id) {
    // The sticker tools draw stickers live over the preview: no new render there.
    const EditRender render = isDirectManipulationTool(m_editorTool) ? EditRender::none : EditRender::preview;
    if (!editDocument([&](EditorDocument& d) { d.stickers.removeIf([&](const PhotoSticker& s) { return s.id == id; }); }, {.render = render}))
        return;
    ++stickerCollectionGeneration;
    if (m_selectedStickerID == id) setSelectedStickerID(std::nullopt);
}

bool TessivoStore::commitStickerEdit(const PhotoSticker& sticker, int generation) {
    if (generation != stickerCollectionGeneration) return false;
    QList<PhotoSticker> stickers = m_document.stickers;
    auto it = std::find_if(stickers.begin(), stickers.end(), [&](const PhotoSticker& s) { return s.id == sticker.id; });
    if (it == stickers.end()) return false;
    *it = sticker;
    setStickers(stickers);
    if (!isDirectManipulationTool(m_editorTool)) requestEditorPreviewRender();
    return true;
}

// ---- Outline --------------------------------------------------------------------------------------

void TessivoStore::setStrokeStyle(EditorStrokeStyle style) {
    const bool on = style != EditorStrokeStyle::none;
    if (m_selectedRegionIDs.isEmpty()) {
        if (style == m_document.strokeStyle && m_document.showStroke == on) return;
        editDocument(
            [&](EditorDocument& d) {
                d.strokeStyle = style;
                d.showStroke = on;
                d.subjectStrokeOverlay = QImage();
            },
            {.render = EditRender::none});
        // The cached outline was drawn in the old style.
        subjectStrokeOverlayCacheSignature.reset();
        requestEditorPreviewRender();
        return;
    }
    const bool unchanged = std::all_of(m_document.colorRegions.begin(), m_document.colorRegions.end(), [&](const ColorRegion& r) {
        return !m_selectedRegionIDs.contains(r.id) || (r.strokeStyle == style && r.showStroke == on);
    });
    if (unchanged) return;
    // The canvas draws region outlines live over the preview.
    editDocument(
        [&](EditorDocument& d) {
            for (auto& region : d.colorRegions) {
                if (!m_selectedRegionIDs.contains(region.id)) continue;
                region.strokeStyle = style;
                region.showStroke = on;
            }
            d.regionStrokeStyle = style;
            d.regionShowStroke = on;
        },
        {.render = EditRender::none});
}

void TessivoStore::applyStrokeWidth(const QSet<QUuid>& ids, double width) {
    width = clampedUnit(width);
    if (ids.isEmpty()) {
        if (std::abs(width - m_document.strokeWidth) <= strokeWidthTolerance) return;
        // Width gestures record their undo step when they begin.
        editDocument(
            [&](EditorDocument& d) {
                d.strokeWidth = width;
                d.subjectStrokeOverlay = QImage();
            },
            {.render = EditRender::none, .recordsStep = false});
        subjectStrokeOverlayCacheSignature.reset();
        requestEditorPreviewRender(16);
        return;
    }
    const bool changes = std::any_of(m_document.colorRegions.begin(), m_document.colorRegions.end(), [&](const ColorRegion& r) {
        return ids.contains(r.id) && std::abs(r.strokeWidth - width) > strokeWidthTolerance;
    });
    if (!changes) return;
    editDocument(
        [&](EditorDocument& d) {
            for (auto& region : d.colorRegions)
                if (ids.contains(region.id)) region.strokeWidth = width;
            d.regionStrokeWidth = width;
        },
        {.render = EditRender::none, .recordsStep = false});
}

void TessivoStore::beginRegionStrokeWidthEditing() {
    pushSnapshot();
    strokeWidthEditingRegionIDs = m_selectedRegionIDs;
}

void TessivoStore::endRegionStrokeWidthEditing(std::optional<double> finalWidth) {
    if (finalWidth) applyStrokeWidth(strokeWidthEditingRegionIDs.value_or(m_selectedRegionIDs), *finalWidth);
    strokeWidthEditingRegionIDs.reset();
}

EditorStrokeStyle TessivoStore::panelStrokeStyle() const {
    if (!m_selectedRegionIDs.isEmpty()) {
        if (const auto region = firstSelectedRegion()) return region->showStroke ? region->strokeStyle : EditorStrokeStyle::none;
        return m_document.regionShowStroke ? m_document.regionStrokeStyle : EditorStrokeStyle::none;
    }
    return m_document.showStroke ? m_document.strokeStyle : EditorStrokeStyle::none;
}

double TessivoStore::panelStrokeWidth() const {
    if (!m_selectedRegionIDs.isEmpty()) {
        if (const auto region = firstSelectedRegion()) return region->strokeWidth;
        return m_document.regionStrokeWidth;
    }
    return m_document.strokeWidth;
}

// ---- Frame, adjustments, subject style, compare -----------------------------------------------------

void TessivoStore::selectFrame(PhotoFrameStyle style) {
    // The screen draws the frame over the preview: no new render.
    if (editDocument([&](EditorDocument& d) { d.selectedFrameStyle = style; }, {.render = EditRender::none})) clearCanvasSelection();
}

void TessivoStore::setAdjustment(PhotoAdjustmentKind kind, double value) {
    PhotoAdjustments adjustments = m_document.photoAdjustments;
    adjustments.set(kind, value);
    setPhotoAdjustments(adjustments);
}

void TessivoStore::resetAdjustment(PhotoAdjustmentKind kind) {
    // A value within the change tolerance of neutral already counts as neutral: nothing to undo.
    if (!m_document.photoAdjustments.isChanged(kind)) return;
    editDocument([&](EditorDocument& d) { d.photoAdjustments.set(kind, PhotoAdjustments::neutralValue(kind)); });
}

void TessivoStore::selectNubraStyle(NubraStyle style) {
    if (!editDocument([&](EditorDocument& d) { d.nubraStyle = style; })) return;
    UsageEvents::nubraStyleSelect(analytics_, style);
}

void TessivoStore::toggleShowOriginalImage() {
    setShowOriginalImageField(!m_showOriginalImage);
    requestEditorPreviewRender();
}

}  // namespace tessivo
