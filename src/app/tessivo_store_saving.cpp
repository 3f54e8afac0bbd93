// SPDX-License-Identifier: GPL-3.0-or-later
// Saving the edited photo and the in-memory list of saved photos.
#include "tessivo_store.h"

#include "saved_edits.h"

#include "core/log.h"
#include "photo_library.h"
#include "preferences.h"
#include "render/engine/effects.h"
#include "render/engine/engine_image.h"
#include "render/composition/image_composer.h"
#include "usage_events.h"

#include <QCoreApplication>
#include <opencv2/imgproc.hpp>

namespace tessivo {

namespace {

// The absorb backdrop fills the 393 × 852 design space (aspect fill), blurred with radius 28,
// saturation 1.08 and brightness +0.04.
constexpr double backdropWidth = 393, backdropHeight = 852;
constexpr double backdropBlurRadius = 28;

QImage absorbBackdrop(const QImage& image) {
    if (image.isNull()) return {};
    QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const double pointsPerPixel = std::max(backdropWidth / rgb.width(), backdropHeight / rgb.height());
    const double sigma = backdropBlurRadius / pointsPerPixel;
    QImage blurred(rgb.size(), QImage::Format_RGB32);
    const cv::Mat in(rgb.height(), rgb.width(), CV_8UC4, rgb.bits(), size_t(rgb.bytesPerLine()));
    cv::Mat out(blurred.height(), blurred.width(), CV_8UC4, blurred.bits(), size_t(blurred.bytesPerLine()));
    cv::GaussianBlur(in, out, cv::Size(0, 0), sigma, sigma, cv::BORDER_REPLICATE);
    const engine::EngineImage graded =
        engine::EngineImage::fromImage(blurred).applying(engine::colorControls(1.08f, 0.04f, 1.0f));
    QImage result = graded.render();
    return result.isNull() ? blurred : result;
}

}  // namespace

std::shared_ptr<PhotoLibrary> TessivoStore::photoLibrary() {
    if (!photoLibrary_) photoLibrary_ = std::make_shared<PhotoLibrary>(PhotoLibrary::folderFromPreferences(*preferences_));
    return photoLibrary_;
}

QImage TessivoStore::saveAbsorbBackdropImage() const { return absorbBackdrop(m_saveAbsorbImage); }

EditorCompositionInput TessivoStore::saveCompositionInput() const {
    EditorCompositionInput in = documentCompositionInput(m_sourceImage.isNull() ? samplePhoto() : m_sourceImage);
    // Compare only shows the photo before the edit; what is saved is always the edit.
    in.showOriginalImage = false;
    return in;
}

EditorCompositionInput TessivoStore::documentCompositionInput(const QImage& source) const {
    const EditorDocument& d = m_document;
    EditorCompositionInput in;
    in.source = source;
    in.filter = d.selectedFilter;
    in.adjustments = d.photoAdjustments;
    in.regions = d.colorRegions;
    in.stickers = d.stickers;
    in.frameStyle = d.selectedFrameStyle;
    in.detectedSubjects = d.detectedSubjects;
    in.selectedSubjectIDs = d.selectedSubjectIDs;
    in.subjectMask = d.subjectMask;
    in.subjectStrokeOverlay = d.showStroke ? cachedSubjectStrokeOverlay() : QImage();
    in.showStroke = d.showStroke;
    in.strokeStyle = d.strokeStyle;
    in.strokeWidth = d.strokeWidth;
    in.nubraStyle = d.nubraStyle;
    in.nubraText = d.caption.content;
    in.nubraTextIsVisible = d.caption.isVisible;
    in.nubraTextColor = d.caption.color;
    in.nubraTextFont = d.caption.font;
    in.nubraTextScale = d.caption.scale;
    in.nubraTextLayoutWidth = d.caption.layoutWidth;
    in.nubraTextAlignment = d.caption.alignment;
    in.nubraTextPosition = d.caption.position;
    in.showOriginalImage = m_showOriginalImage;
    in.printOffset = d.printOffset;
    return in;
}

// ---- Starting a save -------------------------------------------------------------------------------

void TessivoStore::saveEditedImage() {
    if (m_isSavingImage) return;
    qCDebug(pipelineLog) << "save: started";
    saveStartedAt = QDateTime::currentDateTimeUtc();
    saveToken = freshToken();
    const Token token = saveToken;
    setIsSaveShrinking(false);
    setShouldAnimateSavedPreviewField(false);
    setSaveAbsorbImage({});
    setIsSavingImage(true);

    const std::shared_ptr<PhotoLibrary> library = photoLibrary();
    const PhotoLibrary::AuthorizationStatus status = library->authorizationStatus();
    if (status != PhotoLibrary::AuthorizationStatus::notDetermined) {
        continueSave(token, PhotoLibrary::allowsSaving(status));
        return;
    }
    QPointer<TessivoStore> weak(this);
    library->requestAuthorization([weak, token](PhotoLibrary::AuthorizationStatus answer) {
        applyOn(QCoreApplication::instance(), [weak, token, answer] {
            if (TessivoStore* store = weak.data()) store->continueSave(token, PhotoLibrary::allowsSaving(answer));
        });
    });
}

void TessivoStore::continueSave(Token token, bool authorised) {
    if (!isCurrentSave(token)) {
        // The photo was replaced or the editor left while access was asked for: what the user
        // wanted to save is gone, and the document now shown is not theirs to save.
        emit saveFinished(false);
        return;
    }
    if (!authorised) {
        endSave(token);
        showToast(QStringLiteral("save.toast.photoAccessDenied"));
        emit saveFinished(false);
        return;
    }
    const EditorCompositionInput input = saveCompositionInput();
    // The edit this save is made of, kept beside the saved photo.
    const EditorDraft edit{m_sourceImage, m_document};
    auto interval = std::make_shared<NamedInterval>("SaveComposition");
    QPointer<TessivoStore> weak(this);
    runDetached(TaskPriority::userInitiated, [weak, token, input, interval, edit] {
        QImage full = ImageComposer::composeEditedImage(input);
        QImage copy = ImageComposer::downscaled(savedCopyLongestSide, full);
        if (copy.cacheKey() == full.cacheKey()) copy = full.copy();  // the saved photos never hold the full image
        applyOn(QCoreApplication::instance(), [weak, token, full, copy, interval, edit] {
            interval->end();
            if (TessivoStore* store = weak.data()) store->finishSaveComposition(token, full, copy, edit);
        });
    });
}

void TessivoStore::finishSaveComposition(Token token, const QImage& full, const QImage& copy, const EditorDraft& edit) {
    const bool current = isCurrentSave(token);
    if (full.isNull()) {
        // Nothing to write (no photo could be composed): the same outcome as a failed write.
        completeSave(token, false, copy);
        return;
    }
    if (current) setFinalImage(copy);
    QPointer<TessivoStore> weak(this);
    const std::shared_ptr<PhotoLibrary> library = photoLibrary();
    const std::shared_ptr<const SavedEdits> edits = savedEdits_;
    library->addImage(full, [weak, token, copy, library, edits, edit](PhotoLibrary::AddResult result) {
        // Kept before the save is reported, so that the photo listed opens as its edit at once.
        if (result.saved && edits && !edit.photo.isNull()) edits->write(result.filePath, edit);
        applyOn(QCoreApplication::instance(), [weak, token, copy, result] {
            if (TessivoStore* store = weak.data()) store->completeSave(token, result.saved, copy);
        });
    });
}

// ---- Completion -----------------------------------------------------------------------------------

void TessivoStore::completeSave(Token token, bool saved, const QImage& copy) {
    const bool current = isCurrentSave(token);
    if (!saved) {
        if (current) endSave(token);
        showToast(QStringLiteral("save.toast.saveFailed"));
        emit saveFinished(false);
        return;
    }
    PhotoSaveSummary summary;
    summary.filter = m_document.selectedFilter;
    summary.frameStyle = m_document.selectedFrameStyle;
    summary.stickerCount = int(m_document.stickers.size());
    summary.colorRegionCount = int(m_document.colorRegions.size());
    summary.selectedSubjectCount = int(m_document.selectedSubjectIDs.size());
    summary.adjustments = m_document.photoAdjustments;
    summary.nubraStyle = m_document.nubraStyle;
    summary.caption = m_document.caption.content;
    UsageEvents::photoSave(analytics_, summary);

    auto addToHistory = [this, copy] {
        QList<QImage> images = m_savedPhotos;
        images.prepend(copy);
        while (images.size() > savedPhotoLimit) images.removeLast();
        setSavedPhotos(images);
    };
    if (!current) {
        // Saved after the user moved on (a new photo or a retake): keep it among the saved photos, but
        // leave the document and the stage alone.
        addToHistory();
        emit saveFinished(true);
        return;
    }
    setToastVisible(false);
    qint64 waitMs = 0;
    if (saveStartedAt) waitMs = std::max<qint64>(0, saveMinimumDurationMs - saveStartedAt->msecsTo(QDateTime::currentDateTimeUtc()));
    auto finish = [this, token, copy, addToHistory] {
        if (!isCurrentSave(token)) {
            addToHistory();
            emit saveFinished(true);
            return;
        }
        addToHistory();
        setSaveAbsorbImage(copy);
        releaseDocumentAfterSave();
        setShowFilterTrayField(false);
        setIsSaveShrinking(true);
        setIsSavingImage(false);
        // The screens animate the change with an ease-in-out curve of 0.18 s.
        setStageField(AppStage::camera);
        qCDebug(pipelineLog) << "save: back on the camera, absorb animation started";
        saveStartedAt.reset();
        emit saveFinished(true);
    };
    if (waitMs > 0)
        afterDelay(this, int(waitMs), finish);
    else
        finish();
}

void TessivoStore::endSave(Token token) {
    if (!isCurrentSave(token)) return;
    setIsSavingImage(false);
    setIsSaveShrinking(false);
    setSaveAbsorbImage({});
    saveStartedAt.reset();
}

// ---- Absorb phase and release ----------------------------------------------------------------------

void TessivoStore::finishSaveShrink() {
    if (!m_isSaveShrinking) return;
    setIsSaveShrinking(false);
    setSaveAbsorbImage({});
    setShouldAnimateSavedPreviewField(true);
    qCDebug(pipelineLog) << "save: absorb animation ended";
}

void TessivoStore::releaseDocumentAfterSave() {
    // Saved: the photo's automatic cut-outs stay in the library.
    automaticStickersOfPhoto.clear();
    cancelSubjectOutputRender();
    // A preview still rendering would bring an image of the released document back.
    cancelEditorPreviewRender();
    cancelSubjectStrokePreviewBase();
    setSourceImage({});
    setPreviewSourceImage({});
    setTransitionImage({});
    clearDerivedEditorImages();
    setDetectedSubjects({});
    setSelectedSubjectIDs({});
    setSubjectMask({});
    setSubjectStrokeOverlay({});
    subjectStrokeOverlayCacheSignature.reset();
    setSelectedSubjectBounds(std::nullopt);
    setStickers({});
    ++stickerCollectionGeneration;
    undoHistory_.clear();
    emit undoStacksChanged();
}

}  // namespace tessivo
