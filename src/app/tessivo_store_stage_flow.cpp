// Stage transitions and capture bookkeeping of the store.
#include "tessivo_store.h"

#include "core/log.h"
#include "preferences.h"
#include "render/assets/assets.h"
#include "render/composition/image_composer.h"

#include <QCoreApplication>

namespace tessivo {

namespace {
constexpr int previewSourceLongestSide = 1300;
constexpr int transitionLongestSide = 1000;
}  // namespace

void TessivoStore::clearSaveFlags() {
    setIsSavingImage(false);
    setIsSaveShrinking(false);
    setShouldAnimateSavedPreviewField(false);
    setSaveAbsorbImage({});
    saveStartedAt.reset();
}

QUuid TessivoStore::beginCapture(bool waitsForCapturedPhoto) {
    captureTransitionToken = freshToken();
    pendingCaptureWaitsForCapturedPhoto = waitsForCapturedPhoto;
    setShowFilterTrayField(false);
    waitsForCapturedTransitionImage = waitsForCapturedPhoto;
    setPreviewSourceImage({});
    setFinalImage({});
    clearSaveFlags();
    setIsCaptureProcessing(true);
    return captureTransitionToken;
}

QUuid TessivoStore::beginCaptureAndDevelop(const QImage& transitionImage, bool waitsForCapturedPhoto) {
    const QUuid token = beginCapture(waitsForCapturedPhoto);
    setTransitionImage(transitionImage.isNull() ? fallbackTransitionImage() : transitionImage);
    setStageField(AppStage::developing);
    return token;
}

std::optional<QUuid> TessivoStore::beginDeveloping(const QImage& transitionImage) {
    if (!m_isCaptureProcessing || m_stage != AppStage::camera) return std::nullopt;
    waitsForCapturedTransitionImage = pendingCaptureWaitsForCapturedPhoto;
    setTransitionImage(transitionImage.isNull() ? fallbackTransitionImage() : transitionImage);
    setPreviewSourceImage({});
    setFinalImage({});
    setStageField(AppStage::developing);
    return captureTransitionToken;
}

QImage TessivoStore::fallbackTransitionImage() const {
    QImage image = Assets::image("img_photo_example");
    if (image.isNull()) image = samplePhoto();
    if (image.isNull()) return image;
    return ImageComposer::renderFilteredImage(m_document.selectedFilter, PhotoAdjustments::neutral(), image);
}

void TessivoStore::clearDerivedEditorImages() {
    setEditorPreviewImage({});
    renderedEditorPreviewSignature.reset();
    setEditorFilteredSourceImage({});
    editorFilteredSourceSignature.reset();
    subjectStrokePreviewBaseCache = QImage();
    subjectStrokePreviewBaseCacheSignature.reset();
    cachedEntityRecognitionImage = QImage();
    cachedEntityRecognitionSourceSignature.reset();
}

void TessivoStore::resetSubjectWork() {
    cancelSubjectOutputRender();
    previewRenderToken = freshToken();
    cancelRecognitionWork(true);
    hasAttemptedEntityRecognition = false;
    setDetectedSubjects({});
    persistedSubjectStickerIDs.clear();
    setSelectedSubjectIDs({});
    setSubjectMask({});
    setSelectedSubjectBounds(std::nullopt);
    setSubjectStrokeOverlay({});
    subjectStrokeOverlayCacheSignature.reset();
    setIsIdentifyingEntity(false);
}

void TessivoStore::acceptPhoto(const QImage& image, bool fromCamera) {
    // 1–3: token, filter, first-capture flag, transition handling.
    const Token token = freshToken();
    const PhotoFilter filter = m_document.selectedFilter;
    if (fromCamera) preferences_->setBool(Preferences::completedFirstCaptureKey, true);
    if (!m_isCaptureProcessing && m_stage != AppStage::developing) setTransitionImage({});
    const bool replaceTransition = m_transitionImage.isNull() ? true : waitsForCapturedTransitionImage;

    // 4–5: tokens and save flags.
    developingToken = token;
    captureTransitionToken = freshToken();
    pendingCaptureWaitsForCapturedPhoto = false;
    setIsCaptureProcessing(false);
    clearSaveFlags();

    // The new source; every derived image goes.
    setSourceImage(image);
    waitsForCapturedTransitionImage = false;
    setPreviewSourceImage({});
    setFinalImage({});
    clearDerivedEditorImages();

    // Running work is void, the subjects go.
    setSelectedShapeField(SelectiveShape::shape2);
    resetSubjectWork();

    // The rest of the document.
    setShowShapeFallbackGuide(false);
    setColorRegions({});
    setSelectedRegionIDs({});
    setSelectedStickerID(std::nullopt);
    setSelectedFrameStyleField(PhotoFrameStyle::none);
    setPhotoAdjustments(PhotoAdjustments::neutral());
    setStickers({});
    ++stickerCollectionGeneration;
    undoHistory_.clear();
    emit undoStacksChanged();

    // Outline, style, caption and tool settings: a fresh document's.
    const EditorDocument fresh;
    setShowStrokeField(fresh.showStroke);
    setStrokeStyleField(fresh.strokeStyle);
    setStrokeWidthField(fresh.strokeWidth);
    setNubraStyleField(fresh.nubraStyle);
    resetCaption();
    setIsNubraTextEditing(false);
    setIsNubraTextSelected(false);
    clearCaptionCoalescingFlags();
    setRegionShowStrokeField(fresh.regionShowStroke);
    setRegionStrokeStyleField(fresh.regionStrokeStyle);
    setRegionStrokeWidthField(fresh.regionStrokeWidth);
    // A new photo is printed in the shape that keeps it (print_layout.h), centred in its window.
    setPrintOffsetField(QPointF(0.5, 0.5));
    printOffsetHasPushedSnapshot = false;
    setShowOriginalImageField(false);
    setShowFilterTrayField(false);
    setEditorToolField(EditorTool::entity);
    setStageField(AppStage::developing);

    // The developing preparation.
    startDevelopingPreparation(image, filter, token, replaceTransition);
}

void TessivoStore::restoreDraft(const QImage& photo, const EditorDocument& document) {
    if (photo.isNull()) return;
    // The developing picture is drawn with the draft's filter.
    setSelectedFilter(document.selectedFilter);
    acceptPhoto(photo, false);
    writeDocumentParts(document);
    // The draft's subjects and regions are the user's; recognition would replace them.
    hasAttemptedEntityRecognition = true;
    if (!document.selectedSubjectIDs.isEmpty()) scheduleSubjectOutputRender(0);
    if (!document.detectedSubjects.isEmpty()) requestSubjectThumbnails(photo);
}

void TessivoStore::startDevelopingPreparation(const QImage& image, PhotoFilter filter, Token token, bool replaceTransition) {
    QPointer<TessivoStore> weak(this);
    runDetached(TaskPriority::userInitiated, [weak, image, filter, token, replaceTransition] {
        const QImage preview = ImageComposer::downscaled(previewSourceLongestSide, image);
        const QImage small = ImageComposer::downscaled(transitionLongestSide, preview);
        const QImage transition = ImageComposer::renderFilteredImage(filter, PhotoAdjustments::neutral(), small);
        // Posted to the application, not to the store: the store may be destroyed on the main
        // thread at any moment, so only the guard taken when the work started is used here.
        postToMain([weak, preview, transition, token, replaceTransition] {
            TessivoStore* store = weak.data();
            if (!store || store->developingToken != token) return;
            store->setPreviewSourceImage(preview);
            if (replaceTransition || store->m_transitionImage.isNull()) store->setTransitionImage(transition);
            store->waitsForCapturedTransitionImage = false;
            store->requestEditorPreviewRender();
            emit store->developingPrepared();
        });
    });
}

void TessivoStore::ensureTransitionImage() {
    if (m_stage != AppStage::developing || !m_transitionImage.isNull()) return;
    QImage image = m_previewSourceImage;
    for (const char* name : {"img_photo_example", "sample_photo", "img2"}) {
        if (!image.isNull()) break;
        image = Assets::image(name);
    }
    if (image.isNull()) {
        // An empty picture, so that developing stops waiting for one.
        image = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
    }
    setTransitionImage(image);
    waitsForCapturedTransitionImage = false;
}

bool TessivoStore::isEditorReady() const { return !m_sourceImage.isNull() && !m_previewSourceImage.isNull(); }

void TessivoStore::openEditor() {
    if (!isEditorReady()) return;
    requestEditorPreviewRender();
    setStageField(AppStage::editor);
    startAutomaticEntityRecognition();
}

void TessivoStore::openSettings() {
    setIsCaptureProcessing(false);
    setShowFilterTrayField(false);
    setStageField(AppStage::settings);
}

void TessivoStore::setStage(AppStage stage) { setStageField(stage); }

void TessivoStore::captureFailed(std::optional<QUuid> token) {
    if (token && *token != captureTransitionToken) return;
    if (!m_isCaptureProcessing) return;
    resetToCamera();
    showToast(QStringLiteral("camera.capture.failed"));
}

void TessivoStore::captureTimedOut(std::optional<QUuid> token) {
    if (token && *token != captureTransitionToken) return;
    if (!m_isCaptureProcessing || m_stage != AppStage::camera) return;
    resetToCamera();
    showToast(QStringLiteral("camera.capture.failed"));
}

void TessivoStore::resetToCamera() {
    developingToken = freshToken();
    captureTransitionToken = freshToken();
    pendingCaptureWaitsForCapturedPhoto = false;
    setIsCaptureProcessing(false);
    clearSaveFlags();
    waitsForCapturedTransitionImage = false;
    setPreviewSourceImage({});
    setTransitionImage({});
    clearDerivedEditorImages();
    setPhotoAdjustments(PhotoAdjustments::neutral());
    resetSubjectWork();
    setSelectedRegionIDs({});
    setSelectedStickerID(std::nullopt);
    setShowShapeFallbackGuide(false);
    setNubraStyleField(NubraStyle::none);
    resetCaption();
    setIsNubraTextEditing(false);
    setIsNubraTextSelected(false);
    clearCaptionCoalescingFlags();
    undoHistory_.clear();
    emit undoStacksChanged();
    // The screens animate the change with a spring (response 0.45 s, damping fraction 0.88).
    setStageField(AppStage::camera);
}

void TessivoStore::selectFilter(PhotoFilter filter) {
    if (rawValue(filter) == rawValue(m_document.selectedFilter)) return;
    setSelectedFilter(filter);
    if (m_stage == AppStage::editor) requestEditorPreviewRender();
}

}  // namespace tessivo
