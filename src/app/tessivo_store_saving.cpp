// Saving the edited photo and the in-memory history.
#include "tessivo_store.h"

namespace tessivo {

void TessivoStore::finishSaveShrink() {
    if (!m_isSaveShrinking) return;
    setIsSaveShrinking(false);
    setSaveAbsorbImage({});
    setShouldAnimateSavedPreviewField(true);
}

void TessivoStore::releaseDocumentAfterSave() {
    cancelSubjectOutputRender();
    setSourceImage({});
    setPreviewSourceImage({});
    setTransitionImage({});
    setEditorPreviewImage({});
    setEditorFilteredSourceImage({});
    editorFilteredSourceSignature.reset();
    renderedEditorPreviewSignature.reset();
    subjectStrokePreviewBaseCache = QImage();
    subjectStrokePreviewBaseCacheSignature.reset();
    cachedEntityRecognitionImage = QImage();
    cachedEntityRecognitionSourceSignature.reset();
    setDetectedSubjects({});
    setSelectedSubjectIDs({});
    setSubjectMask({});
    setSubjectStrokeOverlay({});
    setSelectedSubjectBounds(std::nullopt);
    setStickers({});
    ++stickerCollectionGeneration;
    history_.clear();
    emit historyStacksChanged();
}

}  // namespace tessivo
