// SPDX-License-Identifier: GPL-3.0-or-later
// Identification requests of the store: automatic recognition while the print develops (shown once
// the editor has been open a moment) and prompted identification under a brush stroke, with the
// application of their results (the selected subject is the one the print's window shows most).
#include "tessivo_store.h"

#include "core/log.h"
#include "preferences.h"
#include "render/composition/image_composer.h"
#include "segmentation/subject_recognition.h"
#include "signatures.h"

#include <QCoreApplication>
#include <QThread>
#include <cmath>

namespace tessivo {

namespace {

// Wait, after the editor stage opens, before a held automatic result is applied or a fresh
// automatic search is started.
constexpr int automaticRecognitionDelayMs = 150;
// Longest side the photo is shrunk to for the automatic search; the image is kept as the cache, so
// after an automatic run the cache's longest side is at most 768.
constexpr int automaticRecognitionSide = 768;
// Longest side for the prompted search; a cached image of 768 fails the check in
// identifyEntitiesAtPoints, so the photo is shrunk afresh to 1024.
constexpr int promptedRecognitionSide = 1024;

}  // namespace

// Prefers the preview source and falls back to the sample photo, so recognition always has an
// image while the preview is still being prepared.
QImage TessivoStore::identificationInput() const {
    return m_previewSourceImage.isNull() ? samplePhoto() : m_previewSourceImage;
}

// Fresh tokens make every callback already in flight fail its token check and return; clearing the
// held result and the due flag stops a later delayed start from applying stale subjects.
void TessivoStore::cancelRecognitionWork(bool resetSegmenter) {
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
    heldRecognition.reset();
    automaticRecognitionDue = false;
    if (resetSegmenter && subjectRecognizer_) subjectRecognizer_->reset();
}

bool TessivoStore::subjectModelOfferShown() const { return preferences_->boolValue(Preferences::subjectModelOfferShownKey); }

void TessivoStore::markSubjectModelOfferShown() { preferences_->setBool(Preferences::subjectModelOfferShownKey, true); }

// The prepared flag is set before submitting, so repeated calls queue the preparation only once
// per store.
void TessivoStore::prepareSubjectRecognition() {
    if (subjectRecognizerPrepared_ || !subjectRecognizer_) return;
    subjectRecognizerPrepared_ = true;
    // Queued before the photo's recognition, which then finds the model loaded (or waits for it).
    subjectRecognitionScheduler->submit([recognizer = subjectRecognizer_] {
        // Preparation runs at low priority, and the priority is restored afterwards because the
        // scheduler's thread may run later jobs.
        QThread::currentThread()->setPriority(QThread::LowPriority);
        recognizer->prepare();
        QThread::currentThread()->setPriority(QThread::NormalPriority);
    });
}

void TessivoStore::startAutomaticEntityRecognition() {
    completeEntityGuide();
    // A new token voids any earlier delayed callback still pending, so only the latest call acts.
    automaticEntityRecognitionToken = freshToken();
    const Token token = automaticEntityRecognitionToken;
    afterDelay(this, automaticRecognitionDelayMs, [this, token] {
        // Bails out if cancelRecognitionWork or another start ran since, or if the editor is no
        // longer shown.
        if (automaticEntityRecognitionToken != token || m_stage != AppStage::editor) return;
        // From now on identifyEntities applies an automatic result on arrival instead of holding
        // it.
        automaticRecognitionDue = true;
        if (heldRecognition) {
            // Found while the print developed.
            const HeldRecognition held = std::move(*heldRecognition);
            heldRecognition.reset();
            applyRecognizedSubjects(held.subjects, held.workingImage, held.sourceSignature);
        } else if (!m_hasAttemptedEntityRecognition) {
            identifyEntities(true);
        }
        // Otherwise the search started during developing is still running; its result is shown on arrival.
    });
}

void TessivoStore::identifyEntities(bool automatic) {
    // Only one identification runs at a time; a call made while one is running is dropped, not
    // queued.
    if (m_isIdentifyingEntity) return;
    completeEntityGuide();
    const QImage input = identificationInput();
    const QString signature = identificationSourceSignature(input);
    const int side = automatic ? automaticRecognitionSide : promptedRecognitionSide;
    // Only the automatic search reuses the cached image, and only when it came from the same
    // source signature.
    const QImage cached =
        automatic && cachedEntityRecognitionSourceSignature == signature ? cachedEntityRecognitionImage : QImage();

    entityIdentificationToken = freshToken();
    const Token token = entityIdentificationToken;
    setIsIdentifyingEntity(true);
    setHasAttemptedEntityRecognition(true);
    setShowShapeFallbackGuide(false);
    cancelTask(entityIdentificationTask);
    const TaskHandle task = makeTask();
    entityIdentificationTask = task;

    const std::shared_ptr<SubjectRecognizer> recognizer = subjectRecognizer_;
    QPointer<TessivoStore> weak(this);
    // Submitted to the scheduler that also runs prepareSubjectRecognition, so a search queued
    // after the preparation finds the model prepared.
    subjectRecognitionScheduler->submit([weak, task, token, input, cached, side, signature, recognizer, automatic] {
        if (automatic) QThread::currentThread()->setPriority(QThread::LowPriority);
        QImage working = cached;
        QList<DetectedSubject> subjects;
        if (!task->isCancelled()) {
            NamedInterval interval("VisionSubjectRecognition");
            // The photo is shrunk only when no cached image could be reused.
            if (working.isNull()) working = ImageComposer::downscaled(side, input);
            if (recognizer && !task->isCancelled()) subjects = recognizer->recognizeSubjects(working, *task);
        }
        QThread::currentThread()->setPriority(QThread::NormalPriority);
        // The result is applied on the main thread; a destroyed store, a cancelled task or a newer
        // token discards it.
        applyOn(QCoreApplication::instance(), [weak, task, token, subjects, working, signature, automatic] {
            TessivoStore* store = weak.data();
            if (!store || task->isCancelled() || store->entityIdentificationToken != token) return;
            // An automatic result that arrives before the delayed start has run is kept in
            // heldRecognition, and startAutomaticEntityRecognition applies it later.
            if (automatic && !store->automaticRecognitionDue) {
                // Found before the editor shows subjects: kept until it does.
                store->heldRecognition = HeldRecognition{subjects, working, signature};
                return;
            }
            store->applyRecognizedSubjects(subjects, working, signature);
        });
    });
}

void TessivoStore::applyRecognizedSubjects(const QList<DetectedSubject>& subjects, const QImage& workingImage,
                                           const QString& sourceSignature) {
    // The image is cached even when nothing was found, so a later search of the same photo can
    // reuse it.
    cachedEntityRecognitionImage = workingImage;
    cachedEntityRecognitionSourceSignature = sourceSignature;
    entityIdentificationTask.reset();
    setIsIdentifyingEntity(false);
    setHasAttemptedEntityRecognition(true);
    setShowShapeFallbackGuide(false);

    // An empty result leaves existing subjects untouched; the selection is cleared only when the
    // document has no subjects either.
    if (subjects.isEmpty()) {
        if (m_document.detectedSubjects.isEmpty()) {
            setSelectedSubjectIDs({});
            setSubjectMask({});
            setSelectedSubjectBounds(std::nullopt);
            setSubjectStrokeOverlay({});
            subjectStrokeOverlayCacheSignature.reset();
        }
        return;
    }

    // The subject covering most of the print's window (the earlier one on equal areas) becomes the
    // selection: a panorama's subject beyond the window would leave the whole print grey.
    const DetectedSubject* largest = &subjects[*largestSubjectIndex(subjects, visiblePhotoRect())];
    // No render is requested from the edit itself; the preview render is requested below, after
    // the bounds and selections are set.
    editDocument(
        [&](EditorDocument& d) {
            d.detectedSubjects = subjects;
            d.showStroke = false;
            d.strokeStyle = EditorStrokeStyle::solid;
            d.selectedSubjectIDs = {largest->id};
            d.subjectMask = largest->mask;
            d.subjectStrokeOverlay = QImage();
            d.colorRegions.clear();
        },
        {.render = EditRender::none});
    setSelectedSubjectBounds(largest->bounds);
    subjectStrokeOverlayCacheSignature.reset();
    setSelectedRegionIDs({});
    setSelectedStickerID(std::nullopt);
    requestEditorPreviewRender();
    // Thumbnails are cut from the same working image the masks were computed on.
    requestSubjectThumbnails(workingImage);
    requestSubjectStickerPersistence(subjects, workingImage, StickerPersistencePair::automatic);
}

// Copies the id, mask and bounds of each subject without a thumbnail, so the background work never
// reads the document.
void TessivoStore::requestSubjectThumbnails(const QImage& recognitionImage) {
    struct Pending {
        QUuid id;
        QImage mask;
        QRectF bounds;
    };
    QList<Pending> pending;
    for (const DetectedSubject& subject : m_document.detectedSubjects)
        if (subject.thumbnail.isNull()) pending << Pending{subject.id, subject.mask, subject.bounds};
    if (pending.isEmpty() || recognitionImage.isNull()) return;
    subjectThumbnailToken = freshToken();
    const Token token = subjectThumbnailToken;
    cancelTask(subjectThumbnailTask);
    const TaskHandle task = makeTask();
    subjectThumbnailTask = task;
    QPointer<TessivoStore> weak(this);
    runDetached(TaskPriority::utility, [weak, task, token, pending, recognitionImage] {
        QHash<QUuid, QImage> thumbnails;
        for (const Pending& p : pending) {
            // A cancelled task returns without posting anything, so no partial set of thumbnails
            // is applied.
            if (task->isCancelled()) return;
            const QImage thumbnail = subjectThumbnail(recognitionImage, p.mask, p.bounds);
            // A subject whose thumbnail comes out null stays without one and is collected again by
            // the next call.
            if (!thumbnail.isNull()) thumbnails.insert(p.id, thumbnail);
        }
        applyOn(QCoreApplication::instance(), [weak, task, token, thumbnails] {
            TessivoStore* store = weak.data();
            if (!store || task->isCancelled() || store->subjectThumbnailToken != token) return;
            store->subjectThumbnailTask.reset();
            // A subject equals itself with or without a thumbnail, so the field is written directly.
            bool changed = false;
            for (DetectedSubject& subject : store->m_document.detectedSubjects) {
                const auto found = thumbnails.constFind(subject.id);
                // Only subjects still present by id and still lacking a thumbnail are filled.
                if (found != thumbnails.constEnd() && subject.thumbnail.isNull()) {
                    subject.thumbnail = *found;
                    changed = true;
                }
            }
            // The document is written directly, not through editDocument, so the change signal is
            // emitted here and only when something was filled.
            if (changed) emit store->detectedSubjectsChanged();
        });
    });
}

void TessivoStore::identifyEntitiesAtPoints(const QList<QPointF>& points) {
    // The call is ignored while another identification runs or when no points are given.
    if (m_isIdentifyingEntity || points.isEmpty()) return;
    QList<QPointF> clamped;
    clamped.reserve(points.size());
    // Points are normalised coordinates; each is clamped to 0–1, and NaN becomes 0, so (1.3, NaN)
    // becomes (1.0, 0.0).
    for (const QPointF& p : points)
        clamped << QPointF(std::clamp(std::isnan(p.x()) ? 0.0 : p.x(), 0.0, 1.0),
                           std::clamp(std::isnan(p.y()) ? 0.0 : p.y(), 0.0, 1.0));
    const QImage input = identificationInput();
    const QString signature = identificationSourceSignature(input);
    // The kept model-ready image serves only when it is large enough for the prompted model.
    QImage cached;
    // The cached image is reused only if it belongs to the same source and its longest side is at
    // least 1024.
    if (cachedEntityRecognitionSourceSignature == signature &&
        std::max(cachedEntityRecognitionImage.width(), cachedEntityRecognitionImage.height()) >= promptedRecognitionSide)
        cached = cachedEntityRecognitionImage;

    entityIdentificationToken = freshToken();
    const Token token = entityIdentificationToken;
    setIsIdentifyingEntity(true);
    cancelTask(entityIdentificationTask);
    const TaskHandle task = makeTask();
    entityIdentificationTask = task;

    const std::shared_ptr<SubjectRecognizer> recognizer = subjectRecognizer_;
    QPointer<TessivoStore> weak(this);
    // This runs as a detached user-initiated task, not on the recognition scheduler, so it is not
    // queued behind the automatic search.
    runDetached(TaskPriority::userInitiated, [weak, task, token, input, cached, clamped, signature, recognizer] {
        QImage working = cached;
        std::optional<DetectedSubject> subject;
        if (!task->isCancelled()) {
            if (working.isNull()) working = ImageComposer::downscaled(promptedRecognitionSide, input);
            if (recognizer && !task->isCancelled()) subject = recognizer->identifySubjectAtPoints(working, clamped, *task);
        }
        applyOn(QCoreApplication::instance(), [weak, task, token, subject, working, signature] {
            TessivoStore* store = weak.data();
            if (!store || task->isCancelled() || store->entityIdentificationToken != token) return;
            store->applyPromptedSubject(subject, working, signature);
        });
    });
}

void TessivoStore::applyPromptedSubject(const std::optional<DetectedSubject>& subject, const QImage& workingImage,
                                        const QString& sourceSignature) {
    entityIdentificationTask.reset();
    setIsIdentifyingEntity(false);
    // The cache is updated before the null check, so even a failed prompt leaves its image for the
    // next stroke.
    cachedEntityRecognitionImage = workingImage;
    cachedEntityRecognitionSourceSignature = sourceSignature;
    // When nothing was found under the stroke, the subjects and selection stay as they were.
    if (!subject) return;
    editDocument(
        [&](EditorDocument& d) {
            // The prompted subject is added to the existing subjects and selection rather than
            // replacing them.
            d.detectedSubjects.append(*subject);
            d.selectedSubjectIDs.insert(subject->id);
        },
        {.render = EditRender::subjectOutput});
    // The new cut-out is persisted as a manual sticker, unlike the automatic pair used for
    // recognized subjects.
    requestSubjectStickerPersistence({*subject}, workingImage, StickerPersistencePair::manual);
}

}  // namespace tessivo
