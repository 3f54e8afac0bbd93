#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// TessivoStore, the app's single observable state object, and the small types it is built with (the
// subject recogniser interface, the keyed image cache). Its operations are implemented by concern
// in the tessivo_store_*.cpp files beside it.
#include "app/observable.h"
#include "app/remote_configuration.h"
#include "core/tasks.h"
#include "document/editor_document.h"
#include "document/snapshot_history.h"
#include "document/types.h"
#include "render/composition/composition_input.h"

#include <QColor>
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

class SavedEdits;
struct EditorDraft;

class Preferences;
class AnalyticsClient;
class PhotoLibrary;
class UserStickerLibrary;

// Finds subjects for the store's identification requests. Called off the main thread; an
// implementation returns nothing when it finds nothing (errors never leave it).
class SubjectRecognizer {
public:
    virtual ~SubjectRecognizer() = default;
    // Every foreground subject of the working image (automatic recognition).
    virtual QList<DetectedSubject> recognizeSubjects(const QImage& image, const CancellationToken& cancel) = 0;
    // The one subject under a brushed stroke (points normalised to the image, already clamped).
    virtual std::optional<DetectedSubject> identifySubjectAtPoints(const QImage& image, const QList<QPointF>& points,
                                                                   const CancellationToken& cancel) = 0;
    // Drops loaded models and encoded images (a new photo, leaving the editor, memory pressure).
    virtual void reset() {}
    // Loads what recognition needs (a model file) ahead of the first request, so the first photo's
    // subjects do not wait for it. Called off the main thread; errors never leave it.
    virtual void prepare() {}
};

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

// The parts of the store's document, each observable on its own (see OBSERVABLE_PART).
#define DOCUMENT_PART(Type, name, Setter, part) OBSERVABLE_PART(Type, name, Setter, m_document, part, documentChanged)
#define DOCUMENT_PART_CPP(Type, name, Setter, part) \
    OBSERVABLE_PART_CPP(Type, name, Setter, m_document, part, documentChanged)

// The single observable object that holds the whole application state. Every operation runs on
// the main thread; background work comes back here and is accepted only under its token.
// The class is implemented in several files by concern (tessivo_store_*.cpp).
class TessivoStore : public QObject {
    Q_OBJECT

public:
    // The edited photo. Its parts are the DOCUMENT_PART fields below, each with its own change
    // signal; any change of a part also emits documentChanged.
    const EditorDocument& document() const { return m_document; }
    Q_SIGNAL void documentChanged();

private:
    EditorDocument m_document;

    // Observable fields, in declaration order.
    OBSERVABLE(tessivo::AppStage, stage, setStageField) = AppStage::launch;
    OBSERVABLE(tessivo::EditorTool, editorTool, setEditorToolField) = EditorTool::entity;
    OBSERVABLE(bool, isNubraEnabled, setIsNubraEnabled) = true;
    OBSERVABLE(tessivo::FlashMode, flashMode, setFlashModeField) = FlashMode::automatic;
    DOCUMENT_PART(tessivo::PhotoFilter, selectedFilter, setSelectedFilter, selectedFilter);
    DOCUMENT_PART_CPP(PhotoAdjustments, photoAdjustments, setPhotoAdjustments, photoAdjustments);
    OBSERVABLE(bool, showFilterTray, setShowFilterTrayField) = false;
    OBSERVABLE(bool, isCaptureProcessing, setIsCaptureProcessing) = false;
    // The photo being edited came from the camera (false: opened from a file, pasted or a draft).
    OBSERVABLE(bool, isPhotoFromCamera, setIsPhotoFromCamera) = false;
    DOCUMENT_PART(bool, showStroke, setShowStrokeField, showStroke);
    DOCUMENT_PART(tessivo::EditorStrokeStyle, strokeStyle, setStrokeStyleField, strokeStyle);
    DOCUMENT_PART(double, strokeWidth, setStrokeWidthField, strokeWidth);
    DOCUMENT_PART(tessivo::NubraStyle, nubraStyle, setNubraStyleField, nubraStyle);
    DOCUMENT_PART_CPP(TextOverlay, textOverlay, setTextOverlay, caption);
    OBSERVABLE(bool, isNubraTextEditing, setIsNubraTextEditing) = false;
    OBSERVABLE(bool, isNubraTextSelected, setIsNubraTextSelected) = false;
    DOCUMENT_PART(bool, regionShowStroke, setRegionShowStrokeField, regionShowStroke);
    DOCUMENT_PART(tessivo::EditorStrokeStyle, regionStrokeStyle, setRegionStrokeStyleField, regionStrokeStyle);
    DOCUMENT_PART(double, regionStrokeWidth, setRegionStrokeWidthField, regionStrokeWidth);
    OBSERVABLE(bool, showOriginalImage, setShowOriginalImageField) = false;
    OBSERVABLE(tessivo::SelectiveShape, selectedShape, setSelectedShapeField) = SelectiveShape::shape2;
    OBSERVABLE_CPP(QSet<QUuid>, selectedRegionIDs, setSelectedRegionIDs);
    OBSERVABLE_CPP(std::optional<QUuid>, selectedStickerID, setSelectedStickerID);
    DOCUMENT_PART(tessivo::PhotoFrameStyle, selectedFrameStyle, setSelectedFrameStyleField, selectedFrameStyle);
    DOCUMENT_PART_CPP(std::optional<QPointF>, printOffset, setPrintOffsetField, printOffset);
    OBSERVABLE(QImage, sourceImage, setSourceImage);
    OBSERVABLE(QImage, previewSourceImage, setPreviewSourceImage);
    OBSERVABLE(QImage, transitionImage, setTransitionImage);
    OBSERVABLE(QImage, finalImage, setFinalImage);
    OBSERVABLE(QImage, editorPreviewImage, setEditorPreviewImage);
    OBSERVABLE(int, editorPreviewGeneration, setEditorPreviewGeneration) = 0;
    OBSERVABLE(QImage, editorFilteredSourceImage, setEditorFilteredSourceImage);
    OBSERVABLE(QImage, subjectStrokePreviewBaseImage, setSubjectStrokePreviewBaseImage);
    OBSERVABLE(QImage, subjectStrokePreviewFallbackOverlay, setSubjectStrokePreviewFallbackOverlay);
    DOCUMENT_PART_CPP(QList<DetectedSubject>, detectedSubjects, setDetectedSubjects, detectedSubjects);
    DOCUMENT_PART_CPP(QSet<QUuid>, selectedSubjectIDs, setSelectedSubjectIDs, selectedSubjectIDs);
    DOCUMENT_PART(QImage, subjectMask, setSubjectMask, subjectMask);
    OBSERVABLE_CPP(std::optional<QRectF>, selectedSubjectBounds, setSelectedSubjectBounds);
    DOCUMENT_PART(QImage, subjectStrokeOverlay, setSubjectStrokeOverlay, subjectStrokeOverlay);
    OBSERVABLE(bool, isIdentifyingEntity, setIsIdentifyingEntity) = false;
    // Whether the open photo has been searched for subjects (or has the user's own from a draft):
    // until then the editor shows that the search is under way, never "no subject".
    OBSERVABLE(bool, hasAttemptedEntityRecognition, setHasAttemptedEntityRecognition) = false;
    OBSERVABLE(bool, showShapeFallbackGuide, setShowShapeFallbackGuide) = false;
    DOCUMENT_PART_CPP(QList<ColorRegion>, colorRegions, setColorRegions, colorRegions);
    DOCUMENT_PART_CPP(QList<PhotoSticker>, stickers, setStickers, stickers);
    OBSERVABLE_CPP(QList<UserStickerAsset>, userStickers, setUserStickers);
    OBSERVABLE_CPP(QList<QImage>, savedPhotos, setSavedPhotos);  // the photos saved this session, newest first
    OBSERVABLE(bool, toastVisible, setToastVisible) = false;
    OBSERVABLE(QString, toastMessageKey, setToastMessageKey) = QStringLiteral("save.toast.saved");
    OBSERVABLE(double, screenFlashOpacity, setScreenFlashOpacityField) = 0;
    OBSERVABLE(bool, isSavingImage, setIsSavingImage) = false;
    OBSERVABLE(bool, isSaveShrinking, setIsSaveShrinking) = false;
    OBSERVABLE(bool, shouldAnimateSavedPreview, setShouldAnimateSavedPreviewField) = false;
    OBSERVABLE(QImage, saveAbsorbImage, setSaveAbsorbImage);
    OBSERVABLE_CPP(std::optional<AppUpdatePrompt>, updatePrompt, setUpdatePrompt);
    OBSERVABLE(bool, hasCompletedEntityGuide, setHasCompletedEntityGuide) = false;

    // Derived values for the screens.
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY undoStacksChanged)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY undoStacksChanged)
    Q_PROPERTY(int savedPhotoCount READ savedPhotoCount NOTIFY savedPhotosChanged)
    // The blurred backdrop of the save absorb animation, made from `saveAbsorbImage` on request.
    Q_PROPERTY(QImage saveAbsorbBackdropImage READ saveAbsorbBackdropImage NOTIFY saveAbsorbImageChanged)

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
    // Continues a kept edit: the photo develops as an imported one, then the document takes the
    // draft's parts (subjects included; automatic recognition does not replace them).
    void restoreDraft(const QImage& photo, const EditorDocument& document);
    void captureFailed(std::optional<QUuid> token = std::nullopt);
    void captureTimedOut(std::optional<QUuid> token = std::nullopt);
    Q_INVOKABLE void ensureTransitionImage();
    // The longest side, in device pixels, the whole photo takes on screen in the editor (the print
    // scaled to the window). The preview source is at least that large (and at least 1300 pixels,
    // at most the photo), so a large print stays sharp; a preview source found too small is made
    // again from the photo.
    Q_INVOKABLE void setPreviewDisplaySide(int pixels);
    int previewSourceSide() const;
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
    // A toast stays long enough to read: 1.4 s for up to 20 characters, 70 ms more for each further
    // character of its text in the current language, 5 s at most.
    static constexpr int toastDurationMs = 1400;
    static constexpr int toastQuickCharacters = 20;
    static constexpr int toastMsPerCharacter = 70;
    static constexpr int toastLongestMs = 5000;
    static int toastDurationFor(const QString& key);

    // ---- Undo and redo --------------------------------------------------------------------
    // What an edit asks to render once it has changed the document.
    enum class EditRender {
        none,           // the screen draws the change live, or the caller renders after more work
        preview,        // a full editor preview
        subjectOutput,  // the selected subjects' union mask, then a preview
    };
    // How an edit records its undo step and what it renders.
    struct EditOptions {
        EditRender render = EditRender::preview;
        qint64 delayMs = 0;
        // One undo step per gesture: the first real change records it and sets the flag; the
        // gesture's end clears it. Null: every real change is its own step.
        bool* gestureStep = nullptr;
        // False when the gesture recorded its step when it began (or records none).
        bool recordsStep = true;
    };
    // The one edit path of the document: applies `edit` to a copy; only when the copy differs does
    // it record the undo step `options` asks for, write the changed parts and ask for the render.
    // Returns whether the document changed.
    bool editDocument(const std::function<void(EditorDocument&)>& edit, const EditOptions& options);
    bool editDocument(const std::function<void(EditorDocument&)>& edit) { return editDocument(edit, EditOptions{}); }
    // Writes every part of `document` that differs, each with its own change signal.
    void writeDocumentParts(const EditorDocument& document);
    EditorSnapshot makeSnapshot() const;
    void pushSnapshot();
    void restoreSnapshot(const EditorSnapshot& snapshot);
    Q_INVOKABLE void undo();
    Q_INVOKABLE void redo();
    bool canUndo() const { return undoHistory_.canUndo(); }
    bool canRedo() const { return undoHistory_.canRedo(); }
    const QList<EditorSnapshot>& editorSnapshots() const { return undoHistory_.undoStack(); }
    const QList<EditorSnapshot>& editorRedoSnapshots() const { return undoHistory_.redoStack(); }
    Q_SIGNAL void undoStacksChanged();
    int savedPhotoCount() const { return int(m_savedPhotos.size()); }

    // Gesture coalescing flags.
    bool entityBrushHasPushedSnapshot = false;
    bool nubraTextHasPushedSnapshot = false;
    bool nubraTextColorHasPushedSnapshot = false;
    bool nubraTextScaleHasPushedSnapshot = false;
    bool nubraTextLayoutWidthHasPushedSnapshot = false;
    bool nubraTextMoveHasPushedSnapshot = false;
    bool printOffsetHasPushedSnapshot = false;
    void clearCaptionCoalescingFlags();

    // ---- Rendering and identification requests ---------------------------------------------
    void requestEditorPreviewRender(qint64 delayMs = 0, std::optional<int> previewMax = std::nullopt);
    void cancelEditorPreviewRender();
    void requestSubjectStrokePreviewBase();
    void cancelSubjectStrokePreviewBase();
    void scheduleSubjectOutputRender(qint64 delayMs);
    void cancelSubjectOutputRender();
    void cancelRecognitionWork(bool resetSegmenter);
    void startAutomaticEntityRecognition();
    // Has the recogniser load its model, once per run, on the recognition thread.
    void prepareSubjectRecognition();
    void identifyEntities(bool automatic);
    void completeEntityGuide();
    Q_INVOKABLE void releaseEditorCaches();
    // Whether the editor has once offered the subject model; the offer is made once per user.
    Q_INVOKABLE bool subjectModelOfferShown() const;
    Q_INVOKABLE void markSubjectModelOfferShown();
    // The root view's memory-warning handler.
    Q_INVOKABLE void handleMemoryWarning();
    void identifyEntitiesAtPoints(const QList<QPointF>& points);
    // The outline image for the current mask, style and width, or null.
    QImage cachedSubjectStrokeOverlay() const;
    // The recogniser behind identification; none means nothing is ever found.
    void setSubjectRecognizer(std::shared_ptr<SubjectRecognizer> recognizer) { subjectRecognizer_ = std::move(recognizer); }
    // Emitted on the main thread each time a preview render is handed to its executor.
    Q_SIGNAL void editorPreviewRenderStarted(bool interactive);

    // ---- Editor operations -------------------------------------------------------------------
    Q_INVOKABLE void selectTool(tessivo::EditorTool tool);
    // Regions.
    Q_INVOKABLE void selectRegion(const QUuid& id, bool additive);
    Q_INVOKABLE void beginRegionGesture(const QUuid& id);
    Q_INVOKABLE void deleteRegion(const QUuid& id);
    Q_INVOKABLE void clearCanvasSelection();
    // End of a region gesture: replaces the region with the same id (nothing when it is gone).
    bool commitRegionEdit(const ColorRegion& region);
    // Shape for new regions, and a new colour region of that shape at `center` (default: the
    // middle, stepped so that new regions do not cover each other). Returns the new region's id.
    Q_INVOKABLE void selectShape(tessivo::SelectiveShape shape);
    QUuid addColorRegion(std::optional<QPointF> center = std::nullopt);
    // Stickers.
    struct StickerGesture {
        int generation = 0;
        bool found = false;
    };
    Q_INVOKABLE void selectSticker(const QUuid& id);
    StickerGesture beginStickerGesture(const QUuid& id);
    // `userImage` is the decoded image of a user sticker (its override); unused for built-in ones.
    QUuid addSticker(const StickerKind& kind, const QImage& userImage = QImage());
    Q_INVOKABLE void deleteSticker(const QUuid& id);
    // End of a sticker gesture begun at `generation`; ignored when the list changed meanwhile.
    bool commitStickerEdit(const PhotoSticker& sticker, int generation);
    // Outline.
    Q_INVOKABLE void setStrokeStyle(tessivo::EditorStrokeStyle style);
    void applyStrokeWidth(const QSet<QUuid>& ids, double width);
    Q_INVOKABLE void beginRegionStrokeWidthEditing();
    void endRegionStrokeWidthEditing(std::optional<double> finalWidth);
    Q_INVOKABLE tessivo::EditorStrokeStyle panelStrokeStyle() const;
    Q_INVOKABLE double panelStrokeWidth() const;
    // Frame, adjustments, Nubra style, compare.
    Q_INVOKABLE void selectFrame(tessivo::PhotoFrameStyle style);
    Q_INVOKABLE void setAdjustment(tessivo::PhotoAdjustmentKind kind, double value);
    Q_INVOKABLE void resetAdjustment(tessivo::PhotoAdjustmentKind kind);
    Q_INVOKABLE void selectNubraStyle(tessivo::NubraStyle style);
    Q_INVOKABLE void toggleShowOriginalImage();
    // Caption.
    static constexpr int captionMaximumCharacters = TextOverlay::maximumLength;
    Q_INVOKABLE void beginCaptionEditing();
    Q_INVOKABLE void commitCaptionText(const QString& text);
    Q_INVOKABLE void endCaptionTextEditing();
    Q_INVOKABLE void setCaptionFont(tessivo::NubraTextFont font);
    Q_INVOKABLE void setCaptionVisible(bool visible);
    Q_INVOKABLE void selectCaption();
    Q_INVOKABLE void deselectCaption();
    Q_INVOKABLE void moveCaption(double x, double y);
    Q_INVOKABLE void setCaptionLayoutWidth(double width);
    Q_INVOKABLE void setCaptionScale(double scale);
    Q_INVOKABLE void setCaptionColor(double red, double green, double blue, double alpha);
    Q_INVOKABLE void setCaptionAlignment(tessivo::TextOverlayAlignment alignment);
    // Subjects.
    Q_INVOKABLE void toggleSubject(const QUuid& id);
    Q_INVOKABLE void deleteSubject(const QUuid& id);
    Q_INVOKABLE void clearSubjectSelection();
    // A new entity brush stroke: its first real change records one snapshot.
    Q_INVOKABLE void beginEntityBrushStroke() { entityBrushHasPushedSnapshot = false; }
    bool applyEntityBrush(const QList<QPointF>& points);

    // ---- Saving -----------------------------------------------------------------------------
    static constexpr int savedCopyLongestSide = 512;
    static constexpr int saveMinimumDurationMs = 1800;
    static constexpr int savedPhotoLimit = 12;
    Q_INVOKABLE void saveEditedImage();
    Q_INVOKABLE void finishSaveShrink();
    void releaseDocumentAfterSave();
    QImage saveAbsorbBackdropImage() const;
    // The photo library saves go to; the default is the folder library of the preferences.
    void setPhotoLibrary(std::shared_ptr<PhotoLibrary> library) { photoLibrary_ = std::move(library); }
    std::shared_ptr<PhotoLibrary> photoLibrary();
    // Where each save keeps its edit, so that the saved photo opens again as that edit; none: saves
    // keep no edit (the app sets the app data folder's).
    void setSavedEdits(std::shared_ptr<const SavedEdits> edits) { savedEdits_ = std::move(edits); }
    std::shared_ptr<const SavedEdits> savedEdits() const { return savedEdits_; }
    // Emitted when a save has ended: saved or not (tests, diagnostics).
    Q_SIGNAL void saveFinished(bool saved);

    // ---- Photo import -------------------------------------------------------------------------
    // Opens a photo file as an imported photo (start-up option): decoded in the background, then
    // `acceptPhoto` with from-camera false; the toast "media.import.failed" when it cannot be read.
    Q_INVOKABLE void importPhotoFile(const QString& path);

    // ---- Remote configuration ---------------------------------------------------------------
    // `updatePrompt` for QML: its fields by name (AppUpdatePrompt::toVariantMap), empty when none.
    Q_PROPERTY(QVariantMap updatePromptView READ updatePromptView NOTIFY updatePromptChanged)
public:
    QVariantMap updatePromptView() const { return m_updatePrompt ? m_updatePrompt->toVariantMap() : QVariantMap{}; }
    // Where the remote configuration comes from; none: the defaults (no prompt, Nubra on).
    void setRemoteConfigurationFetcher(std::shared_ptr<RemoteConfigurationFetcher> fetcher) {
        remoteConfigurationFetcher_ = std::move(fetcher);
    }
    // The one fetch of the process (later calls do nothing); its result is applied on the main
    // thread unless `remoteConfigTask` was cancelled or the store is gone.
    Q_INVOKABLE void requestRemoteConfiguration();
    // Shows the prompt (or none) and applies the Nubra switch; turning Nubra off leaves the Nubra
    // tool, clears the Nubra style and the caption text, and renders anew, without an undo step.
    void applyRemoteConfiguration(const AppRemoteConfiguration& configuration);
    // Closes an optional prompt and remembers its version; a required prompt stays.
    Q_INVOKABLE void dismissUpdatePrompt();
    // Emitted after a fetched configuration was applied (tests, diagnostics).
    Q_SIGNAL void remoteConfigurationApplied();
private:
    std::shared_ptr<RemoteConfigurationFetcher> remoteConfigurationFetcher_;
public:

    // ---- User sticker library (tessivo_store_stickers.cpp) -------------------------------------
    // Which token and task pair a sticker persistence request uses: automatic recognition or a
    // prompted (brushed) subject.
    enum class StickerPersistencePair { automatic, manual };
    // Hands subjects found in `source` to the sticker library, each subject at most once per photo.
    // The work runs off the main thread; assets it wrote reach `userStickers` even when a newer request
    // of the same pair replaced it meanwhile (the library is not per photo).
    void requestSubjectStickerPersistence(const QList<DetectedSubject>& subjects, const QImage& source,
                                          StickerPersistencePair pair);
    // Removes the sticker from the library on disk (in the background), then from `userStickers`, from
    // the photo and from every undo and redo snapshot, and drops its cached images. Nothing else happens
    // when the library has no such entry. Pushes no snapshot: it cannot be undone.
    void deleteUserSticker(const UserStickerAsset& asset);
    // The same for the entry of `userStickers` with this id (the sticker panel's delete button).
    Q_INVOKABLE void deleteUserStickerWithID(const QUuid& id);
    // Emitted on the main thread when a deletion has ended: removed from the library and document, or not.
    Q_SIGNAL void userStickerDeletionFinished(bool removed);
    // The on-disk library (the "StickerHistory" folder), read when the store is created.
    std::shared_ptr<const UserStickerLibrary> userStickerLibrary() const { return userStickerLibrary_; }
    // Emitted on the main thread when a persistence run has ended, with the number of stickers it
    // added (0 when it failed or was cancelled).
    Q_SIGNAL void subjectStickerPersistenceFinished(int added);
    void loadUserStickerLibrary();
    void removeUserStickerFromDocument(const UserStickerAsset& asset);
    void applyPersistedUserStickers(const QList<UserStickerAsset>& added, StickerPersistencePair pair, Token token,
                                    const TaskHandle& task, quint64 photo);
    // A photo left without a save (a retake, another photo opened over it): the cut-outs its subjects
    // gave automatically leave the library with it. Hand-made ones, and those of saved photos, stay.
    void discardAutomaticStickersOfPhoto();
    // Counts the photos the editor was given; the automatic cut-outs of the current one, and the
    // photos left without a save (whose cut-outs still being written are removed when they arrive).
    quint64 photoGeneration = 0;
    QList<UserStickerAsset> automaticStickersOfPhoto;
    QSet<quint64> discardedPhotoGenerations;
    std::shared_ptr<const UserStickerLibrary> userStickerLibrary_;
    // Cancelled when the store goes: a persistence still running then removes what it wrote.
    CancellationToken userStickerWorkCancellation;

    // ---- Subject recognition results (tessivo_store_requests_identification.cpp) -------------------
    // Makes the thumbnails of the detected subjects that have none from the recognition image, off the
    // main thread; they are set on the subjects only while the thumbnail token still matches.
    void requestSubjectThumbnails(const QImage& recognitionImage);

    // ---- Canvas controls ------------------------------------------------------------------------
    // The shape tool's "add region": the shape becomes the one for new regions, the shape tool is
    // selected (its regions are drawn and moved live on the canvas) and a new region of that shape
    // is added and selected. Returns the new region's id.
    Q_INVOKABLE QUuid addColorRegionOfShape(tessivo::SelectiveShape shape);
    // Moving the photo inside its print's window: the offset (0…1 per axis) is clamped; the first
    // change of a gesture records one undo step, endPhotoMove ends the gesture. No render: the
    // preview holds the whole photo, and only the saved print is cut to the window.
    Q_INVOKABLE void movePhotoInWindow(double x, double y);
    Q_INVOKABLE void endPhotoMove() { printOffsetHasPushedSnapshot = false; }
    QVariantMap printLayoutView() const;
    Q_SIGNAL void printLayoutChanged();
    // The part of the photo (normalised) the print's window shows now.
    QRectF visiblePhotoRect() const;

    // ---- Editor screen surface ----------------------------------------------------------------
    // Typed, notifying reads of the document for the editor screen and its tool panels, and the
    // panel operations the editing operations above do not cover (tessivo_store_editor_surface.cpp).
    Q_PROPERTY(QList<int> offeredEditorTools READ availableEditorToolValues NOTIFY isNubraEnabledChanged)
    Q_PROPERTY(QString captionText READ captionText NOTIFY textOverlayChanged)
    Q_PROPERTY(bool captionVisible READ captionVisible NOTIFY textOverlayChanged)
    Q_PROPERTY(int captionFont READ captionFont NOTIFY textOverlayChanged)
    Q_PROPERTY(double captionScale READ captionScale NOTIFY textOverlayChanged)
    Q_PROPERTY(QColor captionColor READ captionColor NOTIFY textOverlayChanged)
    Q_PROPERTY(int captionAlignment READ captionAlignment NOTIFY textOverlayChanged)
    // Indexed by PhotoAdjustmentKind.
    Q_PROPERTY(QList<double> adjustmentValues READ adjustmentValues NOTIFY photoAdjustmentsChanged)
    // The outline panel's style and width: the first selected region's, else the subject outline's.
    Q_PROPERTY(int panelStrokeStyleValue READ panelStrokeStyleValue NOTIFY panelStrokeChanged)
    Q_PROPERTY(double panelStrokeWidthValue READ panelStrokeWidth NOTIFY panelStrokeChanged)
    Q_PROPERTY(QStringList selectedRegionIDStrings READ selectedRegionIDStrings NOTIFY panelStrokeChanged)
    Q_PROPERTY(bool hasSubjectMask READ hasSubjectMask NOTIFY subjectMaskChanged)
    // One map per detected subject, in order: id (text), selected (bool), thumbnail (image, null when none).
    Q_PROPERTY(QVariantList editorSubjects READ editorSubjects NOTIFY editorSubjectsChanged)
    // The sticker panel's categories: id, title, stickers (maps of key, assetName, userStickerID).
    Q_PROPERTY(QVariantList stickerCategoryList READ stickerCategoryList NOTIFY userStickersChanged)
    // A small copy (longest side 240) of the photo as the editor shows it, for the frame previews.
    Q_PROPERTY(QImage editorThumbnailImage READ editorThumbnailImage NOTIFY editorThumbnailImageChanged)
    // The print the photo becomes (print_layout.h): landscape, paperWidth, paperHeight, window
    // (paper points), crop (normalised part of the photo in the window), movableX and movableY
    // (the photo overflows the window on that axis, so it can be moved inside it).
    Q_PROPERTY(QVariantMap printLayoutView READ printLayoutView NOTIFY printLayoutChanged)
    // Caption fonts in the order offered for the current language (NubraTextFont values).
    Q_PROPERTY(QList<int> captionFontOrder READ captionFontOrder NOTIFY localeInfoChanged)
    Q_PROPERTY(QStringList preferredLanguages READ preferredLanguages NOTIFY localeInfoChanged)

public:
    QString captionText() const { return m_document.caption.content; }
    bool captionVisible() const { return m_document.caption.isVisible; }
    int captionFont() const { return int(m_document.caption.font); }
    double captionScale() const { return m_document.caption.scale; }
    QColor captionColor() const;
    int captionAlignment() const { return int(m_document.caption.alignment); }
    QList<double> adjustmentValues() const;
    int panelStrokeStyleValue() const { return int(panelStrokeStyle()); }
    QStringList selectedRegionIDStrings() const;
    bool hasSubjectMask() const { return !m_document.subjectMask.isNull(); }
    QVariantList editorSubjects() const;
    QVariantList stickerCategoryList() const;
    QImage editorThumbnailImage() const;
    QList<int> captionFontOrder() const;
    QStringList preferredLanguages() const { return localeInfo().preferredLanguages; }
    // The languages and region the screens use; the system's unless set (tests).
    LocaleInfo localeInfo() const { return localeInfoOverride_ ? *localeInfoOverride_ : LocaleInfo::system(); }
    void setLocaleInfo(std::optional<LocaleInfo> locale);
    Q_SIGNAL void panelStrokeChanged();
    Q_SIGNAL void editorSubjectsChanged();
    Q_SIGNAL void editorThumbnailImageChanged();
    Q_SIGNAL void localeInfoChanged();

    // One undo step before a gesture's first real change (adjustment sliders).
    Q_INVOKABLE void recordUndoStep() { pushSnapshot(); }
    // Writes an adjustment (clamped; no undo step) when it differs, then asks for a preview: an
    // interactive one (35 ms, longest side 840) while a slider moves, else a full one at once.
    Q_INVOKABLE void writeAdjustment(tessivo::PhotoAdjustmentKind kind, double value, bool interactive);
    // The stroke-preview base image of the outline width gesture.
    Q_INVOKABLE void requestStrokePreviewBase() { requestSubjectStrokePreviewBase(); }
    Q_INVOKABLE void cancelStrokePreviewBase() { cancelSubjectStrokePreviewBase(); }
    // Ends an outline width gesture: applies `width` (undefined: nothing) to the remembered regions,
    // else the selected ones, else the subject outline, and forgets the remembered regions.
    Q_INVOKABLE void finishStrokeWidthEditing(const QVariant& width);
    // Caption slider and colour writes, each one undo step of its own.
    Q_INVOKABLE void commitCaptionScale(double scale);
    // The colour may be a QML color or a colour name.
    Q_INVOKABLE void commitCaptionColor(const QVariant& color);
    // Before the caption editor opens: an empty caption takes the first offered font and a colour
    // that stands out on the photo under it, each unless chosen. It draws nothing: no undo step.
    Q_INVOKABLE void applyOfferedCaptionFontIfFresh();
    // Subjects by their id text.
    Q_INVOKABLE void toggleSubjectByID(const QString& id) { toggleSubject(QUuid::fromString(id)); }
    Q_INVOKABLE void deleteSubjectByID(const QString& id) { deleteSubject(QUuid::fromString(id)); }
    // Stickers from the panel. A user sticker whose image cannot be read is not added (false).
    Q_INVOKABLE bool addBuiltInSticker(const QString& assetName);
    Q_INVOKABLE bool addUserStickerByID(const QString& id);
    Q_INVOKABLE QImage userStickerThumbnail(const QString& id) const;
    // The sticker library's delete for the entry with this id text.
    Q_INVOKABLE void deleteUserStickerByID(const QString& id) { deleteUserStickerWithID(QUuid::fromString(id)); }

private:
    void connectEditorSurface();
    std::optional<LocaleInfo> localeInfoOverride_;
    mutable QImage editorThumbnailCache_;
    mutable qint64 editorThumbnailSourceKey_ = 0;

public:
    // ---- Query helpers ----------------------------------------------------------------------
    bool hasColorKeepContent() const;
    bool isNubraStyleActive() const;
    std::optional<ColorRegion> firstSelectedRegion() const;
    QImage displaySourceImage() const;
    QImage samplePhoto() const;
    // The image the developing screen falls back to while no capture has arrived.
    QImage fallbackTransitionImage() const;
    Q_INVOKABLE QList<int> availableEditorToolValues() const;

    Preferences& preferences() const { return *preferences_; }
    AnalyticsClient* analytics() const { return analytics_; }

    // Bumped whenever the sticker list changes identity (add, delete, undo); a sticker gesture begun
    // at an older generation is not committed.
    int stickerGeneration() const { return stickerCollectionGeneration; }

    // Emitted when a developing preparation has published its images (tests, diagnostics).
    Q_SIGNAL void developingPrepared();

private:
    friend class StoreTestAccess;
    // ---- Internal state ---------------------------------------------------------------------
    // Tokens, tasks, schedulers and caches of the store's background work. Private: the store's own
    // files use them; tests and benchmarks read them through StoreTestAccess (tessivo_store_test_access.h).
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
    // Automatic recognition starts as soon as the photo's working copy exists, while the print
    // develops; a result that arrives before the editor is due to show subjects waits here.
    struct HeldRecognition {
        QList<DetectedSubject> subjects;
        QImage workingImage;
        QString sourceSignature;
    };
    std::optional<HeldRecognition> heldRecognition;
    // The editor is open and the delay before subjects are shown has passed.
    bool automaticRecognitionDue = false;
    QSet<QUuid> persistedSubjectStickerIDs;
    int stickerCollectionGeneration = 0;
    std::optional<QDateTime> saveStartedAt;
    std::optional<QString> subjectStrokeOverlayCacheSignature;
    KeyedImageCache subjectStrokeOverlayImageCache{6};
    QImage subjectStrokePreviewBaseCache;
    std::optional<QString> subjectStrokePreviewBaseCacheSignature;
    std::optional<QSet<QUuid>> strokeWidthEditingRegionIDs;
    Token saveToken = freshToken();
    bool waitsForCapturedTransitionImage = false;
    Token captureTransitionToken = freshToken();
    bool pendingCaptureWaitsForCapturedPhoto = false;
    TaskHandle remoteConfigTask;
    bool hasRequestedRemoteConfiguration = false;

    void resetCaption();
    void clearDerivedEditorImages();
    // Ends any save and its absorb phase (a new capture, photo or retake).
    void clearSaveFlags();
    // Cancels subject work and drops the subjects, their mask and outline (new photo, retake).
    void resetSubjectWork();
    void startDevelopingPreparation(const QImage& image, PhotoFilter filter, Token token, bool replaceTransition);
    int previewDisplaySide_ = 0;
    Token previewSourceRefreshToken = freshToken();

    // Requests (tessivo_store_requests.cpp, tessivo_store_requests_identification.cpp).
    EditorCompositionInput previewCompositionInput() const;
    bool previewColorRange() const;
    void startPreviewRender(const EditorCompositionInput& input, std::optional<int> previewMax, const QImage& cachedFiltered,
                            const QString& signature, const QString& filteredSignature, qint64 delayMs);
    void applyRecognizedSubjects(const QList<DetectedSubject>& subjects, const QImage& workingImage, const QString& sourceSignature);
    void applyPromptedSubject(const std::optional<DetectedSubject>& subject, const QImage& workingImage,
                              const QString& sourceSignature);
    QImage identificationInput() const;
    bool hasRegion(const QUuid& id) const;
    bool hasSticker(const QUuid& id) const;
    bool hasSubject(const QUuid& id) const;
    void clearPreviewForLiveTools();
    // Saving (tessivo_store_saving.cpp).
    EditorCompositionInput saveCompositionInput() const;
    // The whole document over the given source: what a save renders, and the base of a preview.
    EditorCompositionInput documentCompositionInput(const QImage& source) const;
    void continueSave(Token token, bool authorised);
    void finishSaveComposition(Token token, const QImage& full, const QImage& copy, const EditorDraft& edit);
    void completeSave(Token token, bool saved, const QImage& copy);
    void endSave(Token token);
    bool isCurrentSave(Token token) const { return m_isSavingImage && saveToken == token; }

    Preferences* preferences_;
    AnalyticsClient* analytics_;
    SnapshotHistory undoHistory_;
    std::shared_ptr<SubjectRecognizer> subjectRecognizer_;
    bool subjectRecognizerPrepared_ = false;
    std::shared_ptr<PhotoLibrary> photoLibrary_;
    std::shared_ptr<const SavedEdits> savedEdits_;
};

}  // namespace tessivo
