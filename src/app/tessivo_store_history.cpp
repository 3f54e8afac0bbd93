// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and redo of the store's document, and the one path of a discrete edit.
#include "tessivo_store.h"

#include "render/masks/mask_analysis.h"

namespace tessivo {

// Snapshots never carry the outline overlay; restoreSnapshot clears the overlay and its cache
// signature whatever the snapshot holds.
EditorSnapshot TessivoStore::makeSnapshot() const {
    EditorSnapshot s = m_document;
    s.subjectStrokeOverlay = QImage();
    return s;
}

// Applies the edit to a copy and does nothing, returning false, when the copy equals the document.
// With recordsStep and a gesture flag, only the first change of the gesture pushes a snapshot and
// sets the flag, so a three-step drag makes one undo step.
bool TessivoStore::editDocument(const std::function<void(EditorDocument&)>& edit, const EditOptions& options) {
    EditorDocument edited = m_document;
    edit(edited);
    if (edited == m_document) return false;
    if (options.recordsStep && !(options.gestureStep && *options.gestureStep)) {
        pushSnapshot();
        if (options.gestureStep) *options.gestureStep = true;
    }
    // The document is written before a render is requested, so the render reads the edited values.
    writeDocumentParts(edited);
    switch (options.render) {
    case EditRender::none: break;
    case EditRender::preview: requestEditorPreviewRender(options.delayMs); break;
    case EditRender::subjectOutput: scheduleSubjectOutputRender(options.delayMs); break;
    }
    return true;
}

// Writes each part through its own setter, so each part emits its own change signal.
void TessivoStore::writeDocumentParts(const EditorDocument& d) {
    setSelectedFilter(d.selectedFilter);
    setPhotoAdjustments(d.photoAdjustments);
    setColorRegions(d.colorRegions);
    setStickers(d.stickers);
    setSelectedFrameStyleField(d.selectedFrameStyle);
    setDetectedSubjects(d.detectedSubjects);
    setSelectedSubjectIDs(d.selectedSubjectIDs);
    setSubjectMask(d.subjectMask);
    setSubjectStrokeOverlay(d.subjectStrokeOverlay);
    setShowStrokeField(d.showStroke);
    setStrokeStyleField(d.strokeStyle);
    setStrokeWidthField(d.strokeWidth);
    setNubraStyleField(d.nubraStyle);
    setTextOverlay(d.caption);
    setRegionShowStrokeField(d.regionShowStroke);
    setRegionStrokeStyleField(d.regionStrokeStyle);
    setRegionStrokeWidthField(d.regionStrokeWidth);
    setPrintOffsetField(d.printOffset);
}

// Called before the edited document is written, so the snapshot holds the state before the edit.
void TessivoStore::pushSnapshot() {
    undoHistory_.push(makeSnapshot());
    emit undoStacksChanged();
}

// The filter is chosen before the editor opens and is not part of an undo step: it stays.
void TessivoStore::restoreSnapshot(const EditorSnapshot& s) {
    setColorRegions(s.colorRegions);
    setStickers(s.stickers);
    // Bumped on every restore, even when the sticker list is unchanged.
    ++stickerCollectionGeneration;
    setSelectedFrameStyleField(s.selectedFrameStyle);
    setPhotoAdjustments(s.photoAdjustments);
    setDetectedSubjects(s.detectedSubjects);
    setSelectedSubjectIDs(s.selectedSubjectIDs);
    setSubjectMask(s.subjectMask);
    // Bounds are derived from the restored mask rather than stored in the snapshot; a null mask
    // clears them.
    setSelectedSubjectBounds(s.subjectMask.isNull() ? std::nullopt : std::optional<QRectF>(maskBounds(s.subjectMask)));
    setIsNubraTextEditing(false);
    setIsNubraTextSelected(false);
    setSubjectStrokeOverlay({});
    subjectStrokeOverlayCacheSignature.reset();
    setShowStrokeField(s.showStroke);
    setStrokeStyleField(s.strokeStyle);
    setStrokeWidthField(s.strokeWidth);
    setNubraStyleField(s.nubraStyle);
    setTextOverlay(s.caption);
    // Coalescing flags are reset so the next caption or offset gesture records its own undo step
    // instead of joining one from before the restore.
    clearCaptionCoalescingFlags();
    setRegionShowStrokeField(s.regionShowStroke);
    setRegionStrokeStyleField(s.regionStrokeStyle);
    setRegionStrokeWidthField(s.regionStrokeWidth);
    setPrintOffsetField(s.printOffset);
    printOffsetHasPushedSnapshot = false;
    // The shape tool follows the newest region; with no regions the current shape stays.
    if (!s.colorRegions.isEmpty()) setSelectedShapeField(s.colorRegions.last().shape);
    setSelectedRegionIDs({});
    setSelectedStickerID(std::nullopt);
    requestEditorPreviewRender();
}

void TessivoStore::undo() {
    // The closure supplies the present state so the history can keep it for the opposite
    // direction; nothing happens when there is no step.
    if (auto target = undoHistory_.undo([this] { return makeSnapshot(); })) {
        emit undoStacksChanged();
        restoreSnapshot(*target);
    }
}

void TessivoStore::redo() {
    if (auto target = undoHistory_.redo([this] { return makeSnapshot(); })) {
        emit undoStacksChanged();
        restoreSnapshot(*target);
    }
}

}  // namespace tessivo
