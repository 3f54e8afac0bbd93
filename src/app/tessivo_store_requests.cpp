// Render and identification requests of the store.
#include "tessivo_store.h"

#include "core/log.h"
#include "preferences.h"
#include "render/image_composer.h"

namespace tessivo {

void TessivoStore::requestEditorPreviewRender(qint64 delayNanoseconds, std::optional<int> previewMax) {
    Q_UNUSED(delayNanoseconds);
    Q_UNUSED(previewMax);
}

void TessivoStore::cancelEditorPreviewRender() {
    cancelTask(previewRenderTask);
    pendingEditorPreviewSignature.reset();
    previewRenderToken = freshToken();
}

void TessivoStore::requestSubjectStrokePreviewBase() {}

void TessivoStore::cancelSubjectStrokePreviewBase() {
    cancelTask(subjectStrokePreviewBaseTask);
    setSubjectStrokePreviewBaseImage({});
    setSubjectStrokePreviewFallbackOverlay({});
}

void TessivoStore::scheduleSubjectOutputRender(qint64 delayNanoseconds) { Q_UNUSED(delayNanoseconds); }

void TessivoStore::cancelSubjectOutputRender() {
    cancelTask(subjectOutputRenderTask);
    subjectRenderToken = freshToken();
}

void TessivoStore::cancelRecognitionWork(bool resetSegmenter) {
    Q_UNUSED(resetSegmenter);
    automaticEntityRecognitionToken = freshToken();
    entityIdentificationToken = freshToken();
    cancelTask(entityIdentificationTask);
    subjectThumbnailToken = freshToken();
    cancelTask(subjectThumbnailTask);
    subjectStickerPersistenceToken = freshToken();
    cancelTask(subjectStickerPersistenceTask);
    manualSubjectStickerPersistenceToken = freshToken();
    cancelTask(manualSubjectStickerPersistenceTask);
    setIsIdentifyingEntity(false);
}

void TessivoStore::startAutomaticEntityRecognition() {
    completeEntityGuide();
    automaticEntityRecognitionToken = freshToken();
}

void TessivoStore::identifyEntities(bool automatic) { Q_UNUSED(automatic); }

void TessivoStore::completeEntityGuide() {
    if (m_hasCompletedEntityGuide) return;
    setHasCompletedEntityGuide(true);
    preferences_->setBool(Preferences::entityGuideCompletedKey, true);
}

void TessivoStore::releaseEditorCaches() {
    cancelEditorPreviewRender();
    cancelSubjectOutputRender();
    cancelSubjectStrokePreviewBase();
    subjectStrokePreviewBaseCache = QImage();
    subjectStrokePreviewBaseCacheSignature.reset();
    cancelRecognitionWork(true);
    setEditorPreviewImage({});
    renderedEditorPreviewSignature.reset();
    setEditorFilteredSourceImage({});
    editorFilteredSourceSignature.reset();
    cachedEntityRecognitionImage = QImage();
    cachedEntityRecognitionSourceSignature.reset();
    setSubjectStrokeOverlay({});
    subjectStrokeOverlayCacheSignature.reset();
    subjectStrokeOverlayImageCache.clear();
    ImageComposer::releaseCaches();
}

void TessivoStore::handleMemoryWarning() {
    signpostEvent("MemoryWarning");
    history_.clear();
    emit historyStacksChanged();
    releaseEditorCaches();
}

}  // namespace tessivo
