// SPDX-License-Identifier: GPL-3.0-or-later
// Stage transitions and capture bookkeeping of the store.
#include "tessivo_store.h"

#include "core/log.h"
#include "preferences.h"
#include "render/assets/assets.h"
#include "render/composition/image_composer.h"

#include <QCoreApplication>
#include <algorithm>

namespace tessivo {

namespace {
// The preview source's least longest side, and the step its display-driven sizes are rounded up to.
constexpr int previewSourceLongestSide = 1300;
constexpr int previewSourceSideStep = 256;
constexpr int previewDisplaySideLimit = 8192;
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
    setHasAttemptedEntityRecognition(false);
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
    setIsPhotoFromCamera(fromCamera);
    if (!m_isCaptureProcessing && m_stage != AppStage::developing) setTransitionImage({});
    const bool replaceTransition = m_transitionImage.isNull() ? true : waitsForCapturedTransitionImage;

    // 4–5: tokens and save flags.
    developingToken = token;
    captureTransitionToken = freshToken();
    pendingCaptureWaitsForCapturedPhoto = false;
    setIsCaptureProcessing(false);
    clearSaveFlags();

    // The new source; every derived image goes. A photo replaced without a save or retake (the
    // editor's own flows go through one) keeps its cut-outs: it may still be the kept draft.
    ++photoGeneration;
    automaticStickersOfPhoto.clear();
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
    // The draft's subjects and regions are the user's; recognition would replace them. A draft kept
    // before recognition had found anything is searched as a fresh photo is.
    if (!document.detectedSubjects.isEmpty() || !document.colorRegions.isEmpty()) setHasAttemptedEntityRecognition(true);
    if (!document.selectedSubjectIDs.isEmpty()) scheduleSubjectOutputRender(0);
    if (!document.detectedSubjects.isEmpty()) requestSubjectThumbnails(photo);
}

void TessivoStore::startDevelopingPreparation(const QImage& image, PhotoFilter filter, Token token, bool replaceTransition) {
    QPointer<TessivoStore> weak(this);
    const int previewSide = previewSourceSide();
    runDetached(TaskPriority::userInitiated, [weak, image, filter, token, replaceTransition, previewSide] {
        const QImage preview = ImageComposer::downscaled(previewSide, image);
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
            // The subjects are looked for while the print develops; they are shown once the editor is open.
            if (!store->hasAttemptedEntityRecognition()) store->identifyEntities(true);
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

int TessivoStore::previewSourceSide() const {
    const int rounded = (previewDisplaySide_ + previewSourceSideStep - 1) / previewSourceSideStep * previewSourceSideStep;
    return std::max(previewSourceLongestSide, rounded);
}

void TessivoStore::setPreviewDisplaySide(int pixels) {
    pixels = std::clamp(pixels, 0, previewDisplaySideLimit);
    if (pixels == previewDisplaySide_) return;
    previewDisplaySide_ = pixels;
    // Only a preview source smaller than the screen needs is made again (a shrinking window keeps it).
    if (m_sourceImage.isNull() || m_previewSourceImage.isNull()) return;
    const auto longest = [](const QImage& image) { return std::max(image.width(), image.height()); };
    const int wanted = std::min(previewSourceSide(), longest(m_sourceImage));
    if (wanted <= longest(m_previewSourceImage)) return;
    const Token token = previewSourceRefreshToken = freshToken();
    const Token developing = developingToken;
    QPointer<TessivoStore> weak(this);
    const QImage source = m_sourceImage;
    runDetached(TaskPriority::userInitiated, [weak, source, wanted, token, developing] {
        const QImage preview = ImageComposer::downscaled(wanted, source);
        postToMain([weak, preview, token, developing] {
            TessivoStore* store = weak.data();
            // A newer size, or another photo since, makes this one stale.
            if (!store || store->previewSourceRefreshToken != token || store->developingToken != developing) return;
            if (store->m_previewSourceImage.isNull()) return;
            store->setPreviewSourceImage(preview);
            store->requestEditorPreviewRender();
        });
    });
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
    if (m_stage == AppStage::editor || m_stage == AppStage::developing) discardAutomaticStickersOfPhoto();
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
