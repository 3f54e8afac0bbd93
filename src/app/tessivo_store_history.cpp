// Undo and redo of the store's document.
#include "tessivo_store.h"

#include "render/masks/mask_analysis.h"

namespace tessivo {

EditorSnapshot TessivoStore::makeSnapshot() const {
    EditorSnapshot s;
    s.colorRegions = m_colorRegions;
    s.stickers = m_stickers;
    s.selectedFrameStyle = m_selectedFrameStyle;
    s.photoAdjustments = m_photoAdjustments;
    s.detectedSubjects = m_detectedSubjects;
    s.selectedSubjectIDs = m_selectedSubjectIDs;
    s.subjectMask = m_subjectMask;
    s.subjectStrokeOverlay = QImage();
    s.showStroke = m_showStroke;
    s.strokeStyle = m_strokeStyle;
    s.strokeWidth = m_strokeWidth;
    s.nubraStyle = m_nubraStyle;
    s.nubraText = m_textOverlay.content;
    s.nubraTextIsVisible = m_textOverlay.isVisible;
    s.nubraTextColor = m_textOverlay.color;
    s.nubraTextFont = m_textOverlay.font;
    s.nubraTextScale = m_textOverlay.scale;
    s.nubraTextLayoutWidth = m_textOverlay.layoutWidth;
    s.nubraTextAlignment = m_textOverlay.alignment;
    s.nubraTextPosition = m_textOverlay.position;
    s.regionShowStroke = m_regionShowStroke;
    s.regionStrokeStyle = m_regionStrokeStyle;
    s.regionStrokeWidth = m_regionStrokeWidth;
    return s;
}

void TessivoStore::pushSnapshot() {
    history_.push(makeSnapshot());
    emit historyStacksChanged();
}

void TessivoStore::restoreSnapshot(const EditorSnapshot& s) {
    setColorRegions(s.colorRegions);
    setStickers(s.stickers);
    ++stickerCollectionGeneration;
    setSelectedFrameStyleField(s.selectedFrameStyle);
    setPhotoAdjustments(s.photoAdjustments);
    setDetectedSubjects(s.detectedSubjects);
    setSelectedSubjectIDs(s.selectedSubjectIDs);
    setSubjectMask(s.subjectMask);
    setSelectedSubjectBounds(s.subjectMask.isNull() ? std::nullopt : std::optional<QRectF>(maskBounds(s.subjectMask)));
    setIsNubraTextEditing(false);
    setIsNubraTextSelected(false);
    setSubjectStrokeOverlay({});
    subjectStrokeOverlayCacheSignature.reset();
    setShowStrokeField(s.showStroke);
    setStrokeStyleField(s.strokeStyle);
    setStrokeWidthField(s.strokeWidth);
    setNubraStyleField(s.nubraStyle);
    TextOverlay caption = m_textOverlay;
    caption.content = s.nubraText;
    caption.isVisible = s.nubraTextIsVisible;
    caption.color = s.nubraTextColor;
    caption.font = s.nubraTextFont;
    caption.scale = s.nubraTextScale;
    caption.layoutWidth = s.nubraTextLayoutWidth;
    caption.alignment = s.nubraTextAlignment;
    caption.position = s.nubraTextPosition;
    setTextOverlay(caption);
    clearCaptionCoalescingFlags();
    setRegionShowStrokeField(s.regionShowStroke);
    setRegionStrokeStyleField(s.regionStrokeStyle);
    setRegionStrokeWidthField(s.regionStrokeWidth);
    if (!s.colorRegions.isEmpty()) setSelectedShapeField(s.colorRegions.last().shape);
    setSelectedRegionIDs({});
    setSelectedStickerID(std::nullopt);
    requestEditorPreviewRender();
}

void TessivoStore::undo() {
    if (auto target = history_.undo([this] { return makeSnapshot(); })) {
        emit historyStacksChanged();
        restoreSnapshot(*target);
    }
}

void TessivoStore::redo() {
    if (auto target = history_.redo([this] { return makeSnapshot(); })) {
        emit historyStacksChanged();
        restoreSnapshot(*target);
    }
}

}  // namespace tessivo
