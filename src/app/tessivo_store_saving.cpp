// Saving the edited photo and the in-memory history.
#include "tessivo_store.h"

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
    return documentCompositionInput(m_sourceImage.isNull() ? samplePhoto() : m_sourceImage);
}

EditorCompositionInput TessivoStore::documentCompositionInput(const QImage& source) const {
    EditorCompositionInput in;
    in.source = source;
    in.filter = m_selectedFilter;
    in.adjustments = m_photoAdjustments;
    in.regions = m_colorRegions;
    in.stickers = m_stickers;
    in.frameStyle = m_selectedFrameStyle;
    in.detectedSubjects = m_detectedSubjects;
    in.selectedSubjectIDs = m_selectedSubjectIDs;
    in.subjectMask = m_subjectMask;
    in.subjectStrokeOverlay = m_showStroke ? cachedSubjectStrokeOverlay() : QImage();
    in.showStroke = m_showStroke;
    in.strokeStyle = m_strokeStyle;
    in.strokeWidth = m_strokeWidth;
    in.nubraStyle = m_nubraStyle;
    in.nubraText = m_textOverlay.content;
    in.nubraTextIsVisible = m_textOverlay.isVisible;
    in.nubraTextColor = m_textOverlay.color;
    in.nubraTextFont = m_textOverlay.font;
    in.nubraTextScale = m_textOverlay.scale;
    in.nubraTextLayoutWidth = m_textOverlay.layoutWidth;
    in.nubraTextAlignment = m_textOverlay.alignment;
    in.nubraTextPosition = m_textOverlay.position;
    in.showOriginalImage = m_showOriginalImage;
    return in;
}

// ---- Starting a save -------------------------------------------------------------------------------

void TessivoStore::saveEditedImage() {
    if (m_isSavingImage) return;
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
        postToMain([weak, token, answer] {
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
    auto interval = std::make_shared<NamedInterval>("SaveComposition");
    QPointer<TessivoStore> weak(this);
    runDetached(TaskPriority::userInitiated, [weak, token, input, interval] {
        QImage full = ImageComposer::composeEditedImage(input);
        QImage copy = ImageComposer::downscaled(savedCopyLongestSide, full);
        if (copy.cacheKey() == full.cacheKey()) copy = full.copy();  // the history never holds the full image
        postToMain([weak, token, full, copy, interval] {
            interval->end();
            if (TessivoStore* store = weak.data()) store->finishSaveComposition(token, full, copy);
        });
    });
}

void TessivoStore::finishSaveComposition(Token token, const QImage& full, const QImage& copy) {
    const bool current = isCurrentSave(token);
    if (full.isNull()) {
        // Nothing to write (no photo could be composed): the same outcome as a failed write.
        completeSave(token, false, copy);
        return;
    }
    if (current) setFinalImage(copy);
    QPointer<TessivoStore> weak(this);
    const std::shared_ptr<PhotoLibrary> library = photoLibrary();
    library->addImage(full, [weak, token, copy, library](PhotoLibrary::AddResult result) {
        postToMain([weak, token, copy, result] {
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
    summary.filter = m_selectedFilter;
    summary.frameStyle = m_selectedFrameStyle;
    summary.stickerCount = int(m_stickers.size());
    summary.colorRegionCount = int(m_colorRegions.size());
    summary.selectedSubjectCount = int(m_selectedSubjectIDs.size());
    summary.adjustments = m_photoAdjustments;
    summary.nubraStyle = m_nubraStyle;
    summary.caption = m_textOverlay.content;
    UsageEvents::photoSave(analytics_, summary);

    auto addToHistory = [this, copy] {
        QList<QImage> images = m_history;
        images.prepend(copy);
        while (images.size() > historyLimit) images.removeLast();
        setHistory(images);
    };
    if (!current) {
        // Saved after the user moved on (a new photo or a retake): keep it in the history, but
        // leave the document and the stage alone.
        addToHistory();
        emit saveFinished(true);
        return;
    }
    setSavedToastVisible(false);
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
}

void TessivoStore::releaseDocumentAfterSave() {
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
    history_.clear();
    emit historyStacksChanged();
}

}  // namespace tessivo
