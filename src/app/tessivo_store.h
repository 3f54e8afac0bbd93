#pragma once
#include "app/observable.h"
#include "core/tasks.h"
#include "document/snapshot_history.h"
#include "document/types.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QVariant>
#include <memory>
#include <optional>

namespace tessivo {

class Preferences;
class AnalyticsClient;
class PhotoLibrary;

// A small keyed image cache with a count limit; the least recently stored entry goes first.
class KeyedImageCache {
public:
    explicit KeyedImageCache(int countLimit) : limit_(countLimit) {}
    QImage value(const QString& key) const { return images_.value(key); }
    void insert(const QString& key, const QImage& image);
    void clear() {
        images_.clear();
        order_.clear();
    }
    int count() const { return int(images_.size()); }

private:
    int limit_;
    QHash<QString, QImage> images_;
    QStringList order_;
};

// The single observable object that holds the whole application state. Every operation runs on
// the main thread; background work comes back here and is accepted only under its token.
// The class is implemented in several files by concern (tessivo_store_*.cpp).
class TessivoStore : public QObject {
    Q_OBJECT

    // Observable fields, in declaration order.
    OBSERVABLE(tessivo::AppStage, stage, setStageField) = AppStage::launch;
    OBSERVABLE(tessivo::EditorTool, editorTool, setEditorToolField) = EditorTool::entity;
    OBSERVABLE(bool, isNubraEnabled, setIsNubraEnabled) = true;
    OBSERVABLE(tessivo::FlashMode, flashMode, setFlashModeField) = FlashMode::automatic;
    OBSERVABLE(tessivo::PhotoFilter, selectedFilter, setSelectedFilter) = PhotoFilter::none;
    OBSERVABLE_CPP(PhotoAdjustments, photoAdjustments, setPhotoAdjustments);
    OBSERVABLE(bool, showFilterTray, setShowFilterTrayField) = false;
    OBSERVABLE(bool, isCaptureProcessing, setIsCaptureProcessing) = false;
    OBSERVABLE(bool, showStroke, setShowStrokeField) = false;
    OBSERVABLE(tessivo::EditorStrokeStyle, strokeStyle, setStrokeStyleField) = EditorStrokeStyle::solid;
    OBSERVABLE(double, strokeWidth, setStrokeWidthField) = 0.32;
    OBSERVABLE(tessivo::NubraStyle, nubraStyle, setNubraStyleField) = NubraStyle::none;
    OBSERVABLE_CPP(TextOverlay, textOverlay, setTextOverlay);
    OBSERVABLE(bool, isNubraTextEditing, setIsNubraTextEditing) = false;
    OBSERVABLE(bool, isNubraTextSelected, setIsNubraTextSelected) = false;
    OBSERVABLE(bool, regionShowStroke, setRegionShowStrokeField) = true;
    OBSERVABLE(tessivo::EditorStrokeStyle, regionStrokeStyle, setRegionStrokeStyleField) = EditorStrokeStyle::dash;
    OBSERVABLE(double, regionStrokeWidth, setRegionStrokeWidthField) = 0.32;
    OBSERVABLE(bool, showOriginalImage, setShowOriginalImageField) = false;
    OBSERVABLE(tessivo::SelectiveShape, selectedShape, setSelectedShapeField) = SelectiveShape::shape2;
    OBSERVABLE_CPP(QSet<QUuid>, selectedRegionIDs, setSelectedRegionIDs);
    OBSERVABLE_CPP(std::optional<QUuid>, selectedStickerID, setSelectedStickerID);
    OBSERVABLE(tessivo::PhotoFrameStyle, selectedFrameStyle, setSelectedFrameStyleField) = PhotoFrameStyle::none;
    OBSERVABLE(QImage, sourceImage, setSourceImage);
    OBSERVABLE(QImage, previewSourceImage, setPreviewSourceImage);
    OBSERVABLE(QImage, transitionImage, setTransitionImage);
    OBSERVABLE(QImage, finalImage, setFinalImage);
    OBSERVABLE(QImage, editorPreviewImage, setEditorPreviewImage);
    OBSERVABLE(int, editorPreviewGeneration, setEditorPreviewGeneration) = 0;
    OBSERVABLE(QImage, editorFilteredSourceImage, setEditorFilteredSourceImage);
    OBSERVABLE(QImage, subjectStrokePreviewBaseImage, setSubjectStrokePreviewBaseImage);
    OBSERVABLE(QImage, subjectStrokePreviewFallbackOverlay, setSubjectStrokePreviewFallbackOverlay);
    OBSERVABLE_CPP(QList<DetectedSubject>, detectedSubjects, setDetectedSubjects);
    OBSERVABLE_CPP(QSet<QUuid>, selectedSubjectIDs, setSelectedSubjectIDs);
    OBSERVABLE(QImage, subjectMask, setSubjectMask);
    OBSERVABLE_CPP(std::optional<QRectF>, selectedSubjectBounds, setSelectedSubjectBounds);
    OBSERVABLE(QImage, subjectStrokeOverlay, setSubjectStrokeOverlay);
    OBSERVABLE(bool, isIdentifyingEntity, setIsIdentifyingEntity) = false;
    OBSERVABLE(bool, showShapeFallbackGuide, setShowShapeFallbackGuide) = false;
    OBSERVABLE_CPP(QList<ColorRegion>, colorRegions, setColorRegions);
    OBSERVABLE_CPP(QList<PhotoSticker>, stickers, setStickers);
    OBSERVABLE_CPP(QList<UserStickerAsset>, userStickers, setUserStickers);
    OBSERVABLE_CPP(QList<QImage>, history, setHistory);
    OBSERVABLE(bool, savedToastVisible, setSavedToastVisible) = false;
    OBSERVABLE(QString, savedToastMessageKey, setSavedToastMessageKey) = QStringLiteral("save.toast.saved");
    OBSERVABLE(double, screenFlashOpacity, setScreenFlashOpacityField) = 0;
    OBSERVABLE(bool, isSavingImage, setIsSavingImage) = false;
    OBSERVABLE(bool, isSaveShrinking, setIsSaveShrinking) = false;
    OBSERVABLE(bool, shouldAnimateSavedPreview, setShouldAnimateSavedPreviewField) = false;
    OBSERVABLE(QImage, saveAbsorbImage, setSaveAbsorbImage);
    OBSERVABLE(QVariantMap, updatePrompt, setUpdatePrompt);  // empty when none
    OBSERVABLE(bool, hasCompletedEntityGuide, setHasCompletedEntityGuide) = false;

    // Derived values for the screens.
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY historyStacksChanged)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY historyStacksChanged)
    Q_PROPERTY(int historyCount READ historyCount NOTIFY historyChanged)

public:
    struct Dependencies {
        Preferences* preferences = nullptr;  // required
        AnalyticsClient* analytics = nullptr;  // none: usage events are not sent
    };
    explicit TessivoStore(Dependencies dependencies, QObject* parent = nullptr);
    ~TessivoStore() override;

    // ---- Stages and capture -------------------------------------------------------------
    Q_INVOKABLE QUuid beginCapture(bool waitsForCapturedPhoto);
    QUuid beginCaptureAndDevelop(const QImage& transitionImage, bool waitsForCapturedPhoto);
    std::optional<QUuid> beginDeveloping(const QImage& transitionImage);
    void acceptPhoto(const QImage& image, bool fromCamera);
    void captureFailed(std::optional<QUuid> token = std::nullopt);
    void captureTimedOut(std::optional<QUuid> token = std::nullopt);
    Q_INVOKABLE void ensureTransitionImage();
    Q_INVOKABLE bool isEditorReady() const;
    Q_INVOKABLE void openEditor();
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void setStage(tessivo::AppStage stage);
    Q_INVOKABLE void resetToCamera();
    Q_INVOKABLE void selectFilter(tessivo::PhotoFilter filter);
    Q_INVOKABLE void setFlashMode(tessivo::FlashMode mode);
    Q_INVOKABLE void setShowFilterTray(bool show);
    Q_INVOKABLE void setScreenFlashOpacity(double opacity);
    Q_INVOKABLE void setShouldAnimateSavedPreview(bool value);
    // Prepared at launch start: a capture is no longer pending.
    Q_INVOKABLE void clearCaptureProcessing() { setIsCaptureProcessing(false); }

    // ---- Toasts ---------------------------------------------------------------------------
    Q_INVOKABLE void showToast(const QString& key);
    Q_INVOKABLE void hideToast();
    static constexpr int toastDurationMs = 1400;

    // ---- Undo and redo --------------------------------------------------------------------
    EditorSnapshot makeSnapshot() const;
    void pushSnapshot();
    void restoreSnapshot(const EditorSnapshot& snapshot);
    Q_INVOKABLE void undo();
    Q_INVOKABLE void redo();
    bool canUndo() const { return history_.canUndo(); }
    bool canRedo() const { return history_.canRedo(); }
    const QList<EditorSnapshot>& editorSnapshots() const { return history_.undoStack(); }
    const QList<EditorSnapshot>& editorRedoSnapshots() const { return history_.redoStack(); }
    Q_SIGNAL void historyStacksChanged();
    int historyCount() const { return int(m_history.size()); }

    // Gesture coalescing flags.
    bool entityBrushHasPushedSnapshot = false;
    bool nubraTextHasPushedSnapshot = false;
    bool nubraTextColorHasPushedSnapshot = false;
    bool nubraTextScaleHasPushedSnapshot = false;
    bool nubraTextLayoutWidthHasPushedSnapshot = false;
    bool nubraTextMoveHasPushedSnapshot = false;
    void clearCaptionCoalescingFlags();

    // ---- Rendering and identification requests ---------------------------------------------
    void requestEditorPreviewRender(qint64 delayNanoseconds = 0, std::optional<int> previewMax = std::nullopt);
    void cancelEditorPreviewRender();
    void requestSubjectStrokePreviewBase();
    void cancelSubjectStrokePreviewBase();
    void scheduleSubjectOutputRender(qint64 delayNanoseconds);
    void cancelSubjectOutputRender();
    void cancelRecognitionWork(bool resetSegmenter);
    void startAutomaticEntityRecognition();
    void identifyEntities(bool automatic);
    void completeEntityGuide();
    Q_INVOKABLE void releaseEditorCaches();
    // The root view's memory-warning handler.
    Q_INVOKABLE void handleMemoryWarning();

    // ---- Saving -----------------------------------------------------------------------------
    Q_INVOKABLE void finishSaveShrink();
    void releaseDocumentAfterSave();

    // ---- Remote configuration ---------------------------------------------------------------
    Q_INVOKABLE void dismissUpdatePrompt();

    // ---- Query helpers ----------------------------------------------------------------------
    bool hasColorKeepContent() const;
    bool isNubraStyleActive() const;
    std::optional<ColorRegion> firstSelectedRegion() const;
    QImage displaySourceImage() const;
    QImage samplePhoto() const;
    // The image the developing screen falls back to while no capture has arrived.
    QImage fallbackTransitionImage() const;
    Q_INVOKABLE QList<int> availableEditorToolValues() const;

    // ---- Internal fields --------------------------------------------------------------------
    Token developingToken = freshToken();
    Token subjectRenderToken = freshToken();
    TaskHandle subjectOutputRenderTask;
    Token previewRenderToken = freshToken();
    Token entityIdentificationToken = freshToken();
    TaskHandle previewRenderTask;
    TaskHandle subjectStrokePreviewBaseTask;
    std::optional<QDateTime> lastPreviewRenderStartedAt;
    std::optional<QString> pendingEditorPreviewSignature;
    std::optional<QString> renderedEditorPreviewSignature;
    std::optional<QString> editorFilteredSourceSignature;
    Token automaticEntityRecognitionToken = freshToken();
    TaskHandle entityIdentificationTask;
    Token subjectThumbnailToken = freshToken();
    TaskHandle subjectThumbnailTask;
    Token subjectStickerPersistenceToken = freshToken();
    TaskHandle subjectStickerPersistenceTask;
    Token manualSubjectStickerPersistenceToken = freshToken();
    TaskHandle manualSubjectStickerPersistenceTask;
    std::unique_ptr<SerialExecutor> subjectRecognitionScheduler;
    std::unique_ptr<SerialExecutor> editorPreviewRenderScheduler;
    QImage cachedEntityRecognitionImage;
    std::optional<QString> cachedEntityRecognitionSourceSignature;
    bool hasAttemptedEntityRecognition = false;
    QSet<QUuid> persistedSubjectStickerIDs;
    int stickerCollectionGeneration = 0;
    std::optional<QDateTime> saveStartedAt;
    std::optional<QString> subjectStrokeOverlayCacheSignature;
    KeyedImageCache subjectStrokeOverlayImageCache{6};
    QImage subjectStrokePreviewBaseCache;
    std::optional<QString> subjectStrokePreviewBaseCacheSignature;
    std::optional<QSet<QUuid>> strokeWidthEditingRegionIDs;
    bool waitsForCapturedTransitionImage = false;
    Token captureTransitionToken = freshToken();
    bool pendingCaptureWaitsForCapturedPhoto = false;
    TaskHandle remoteConfigTask;
    bool hasRequestedRemoteConfiguration = false;

    Preferences& preferences() const { return *preferences_; }
    AnalyticsClient* analytics() const { return analytics_; }

    // Emitted when a developing preparation has published its images (tests, diagnostics).
    Q_SIGNAL void developingPrepared();

private:
    friend class StoreTestAccess;
    void resetCaption();
    void clearDerivedEditorImages();
    void startDevelopingPreparation(const QImage& image, PhotoFilter filter, Token token, bool replaceTransition);

    Preferences* preferences_;
    AnalyticsClient* analytics_;
    SnapshotHistory history_;
};

}  // namespace tessivo
