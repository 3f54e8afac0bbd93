// SPDX-License-Identifier: GPL-3.0-or-later
// Render requests of the store: the editor preview, the still base under the live outline and the
// subject mask of the selected subjects. Each request is keyed by its signature and guarded by its
// token; results come back to the main thread and are dropped when a newer request voided them.
#include "tessivo_store.h"

#include "core/log.h"
#include "preferences.h"
#include "render/composition/image_composer.h"
#include "render/masks/mask_analysis.h"
#include "signatures.h"

#include <QCoreApplication>
#include <QThread>

namespace tessivo {

namespace {

// Debounced previews start at least this far apart: a 35 ms request 20 ms after the last start
// waits max(35, 80 − 20) = 60 ms.
constexpr qint64 minimumDebouncedSpacingMs = 80;


}  // namespace

// ---- Preview inputs ------------------------------------------------------------------------------

EditorCompositionInput TessivoStore::previewCompositionInput() const {
    // The preview omits what the screen draws itself, so those layers are not drawn twice.
    EditorCompositionInput in = documentCompositionInput(m_previewSourceImage);
    // The screen draws regions live while these tools are active, and stickers always.
    const bool regionsDrawnLive =
        m_editorTool == EditorTool::shape || m_editorTool == EditorTool::sticker || m_editorTool == EditorTool::stroke;
    if (regionsDrawnLive) in.regions.clear();
    in.stickers.clear();
    in.frameStyle = PhotoFrameStyle::none;
    // The preview depends on the store's subject mask only, never on a mask derived from subjects.
    in.detectedSubjects.clear();
    in.selectedSubjectIDs.clear();
    // While the text tool is active the screen shows the caption being typed.
    if (m_editorTool == EditorTool::text || !m_document.caption.isVisible) in.nubraText.clear();
    return in;
}

// Colour-keep rendering applies only when there is colour-keep content and no Nubra style is
// active.
bool TessivoStore::previewColorRange() const { return hasColorKeepContent() && !isNubraStyleActive(); }

// Returns nothing when the mask, style and width give no key; otherwise the document's overlay if
// it was made for that key, else the image cache's entry for it.
QImage TessivoStore::cachedSubjectStrokeOverlay() const {
    const auto key = subjectStrokeOverlayKey(m_document.subjectMask, m_document.strokeStyle, m_document.strokeWidth);
    if (!key) return {};
    if (subjectStrokeOverlayCacheSignature == key && !m_document.subjectStrokeOverlay.isNull()) return m_document.subjectStrokeOverlay;
    return subjectStrokeOverlayImageCache.value(*key);
}

// ---- Editor preview ------------------------------------------------------------------------------

void TessivoStore::requestEditorPreviewRender(qint64 delayMs, std::optional<int> previewMax) {
    // Without a preview source there is nothing to render.
    if (m_previewSourceImage.isNull()) return;
    const EditorCompositionInput input = previewCompositionInput();

    // The filtered source is reused between full previews only.
    const QString filteredSignature = filteredSourceSignature(m_previewSourceImage, m_document.selectedFilter, m_document.photoAdjustments);
    QImage cachedFiltered;
    // Only full previews reuse the filtered source, and only when filter, adjustments and source
    // still match.
    if (!previewMax && editorFilteredSourceSignature == filteredSignature) cachedFiltered = m_editorFilteredSourceImage;

    const QString signature = editorPreviewSignature(input, previewColorRange(), previewMax);
    // A request equal to the one in flight is dropped, so repeated calls during a drag do not
    // restart it.
    if (pendingEditorPreviewSignature == signature) return;  // already rendering exactly this
    // If the shown preview already matches, any other render in flight is cancelled so it cannot
    // replace it.
    if (renderedEditorPreviewSignature == signature && !m_editorPreviewImage.isNull()) {
        cancelEditorPreviewRender();  // the shown preview is already this one
        return;
    }

    cancelTask(previewRenderTask);
    // A fresh token voids results of any earlier render still on its way back.
    previewRenderToken = freshToken();
    pendingEditorPreviewSignature = signature;

    // A negative delay counts as zero, and an immediate request skips the spacing rule.
    if (delayMs < 0) delayMs = 0;
    if (delayMs > 0 && lastPreviewRenderStartedAt) {
        const qint64 sinceLast = lastPreviewRenderStartedAt->msecsTo(QDateTime::currentDateTimeUtc());
        delayMs = std::max(delayMs, minimumDebouncedSpacingMs - sinceLast);
    }
    startPreviewRender(input, previewMax, cachedFiltered, signature, filteredSignature, delayMs);
}

// Builds two closures: start runs on the main thread after the delay and submits the job; apply
// runs on the main thread with the result.
void TessivoStore::startPreviewRender(const EditorCompositionInput& input, std::optional<int> previewMax,
                                      const QImage& cachedFiltered, const QString& signature,
                                      const QString& filteredSignature, qint64 delayMs) {
    const TaskHandle task = makeTask();
    previewRenderTask = task;
    const Token token = previewRenderToken;
    const bool debounced = delayMs > 0;
    const auto outlineKey = subjectStrokeOverlayKey(input.subjectMask, input.strokeStyle, input.strokeWidth);
    QPointer<TessivoStore> weak(this);

    const bool showsSubject = !input.subjectMask.isNull();
    auto apply = [weak, task, token, previewMax, signature, filteredSignature, outlineKey, showsSubject](const ImageComposer::PreviewResult& result) {
        TessivoStore* store = weak.data();
        // The result is dropped if the store is gone, the task was cancelled or a newer request
        // changed the token.
        if (!store || task->isCancelled() || store->previewRenderToken != token) return;
        if (!result.preview.isNull()) {
            // The moment a user sees the subject in colour, for the trace.
            if (showsSubject) signpostEvent("EditorPreviewWithSubject");
            store->setEditorPreviewImage(result.preview);
            store->setEditorPreviewGeneration(store->m_editorPreviewGeneration + 1);
            // Only a full preview refreshes the filtered-source cache, matching the reuse rule in
            // requestEditorPreviewRender.
            if (!previewMax) {
                store->setEditorFilteredSourceImage(result.filtered);
                store->editorFilteredSourceSignature = filteredSignature;
            }
            store->renderedEditorPreviewSignature = signature;
        }
        // Cleared even when the result was empty, so the same request can be made again.
        store->pendingEditorPreviewSignature.reset();
        store->previewRenderTask.reset();
        // Hand the outline the render drew back to the outline cache, if it still fits.
        if (!result.subjectOutline.isNull() && outlineKey &&
            subjectStrokeOverlayKey(store->m_document.subjectMask, store->m_document.strokeStyle, store->m_document.strokeWidth) == outlineKey) {
            store->setSubjectStrokeOverlay(result.subjectOutline);
            store->subjectStrokeOverlayCacheSignature = outlineKey;
            store->subjectStrokeOverlayImageCache.insert(*outlineKey, result.subjectOutline);
        }
    };

    // The start time is taken when the render actually starts, not when it was requested, so
    // spacing counts from real starts.
    auto start = [weak, task, input, previewMax, cachedFiltered, debounced, apply] {
        TessivoStore* store = weak.data();
        if (!store || task->isCancelled()) return;
        store->lastPreviewRenderStartedAt = QDateTime::currentDateTimeUtc();
        emit store->editorPreviewRenderStarted(previewMax.has_value());
        // The executor is drained before the store goes away, so the job may post back to it.
        store->editorPreviewRenderScheduler->submit([task, input, previewMax, cachedFiltered, debounced, apply] {
            if (task->isCancelled()) return;  // superseded while waiting for the executor
            // Debounced renders run at low priority and restore normal priority before returning.
            if (debounced) QThread::currentThread()->setPriority(QThread::LowPriority);
            const ImageComposer::PreviewResult result =
                ImageComposer::renderEditorPreview(input, previewMax, cachedFiltered, *task);
            if (debounced) QThread::currentThread()->setPriority(QThread::NormalPriority);
            // Results always go back through the application object's thread.
            applyOn(QCoreApplication::instance(), [apply, result] { apply(result); });
        });
    };
    if (delayMs > 0)
        afterDelay(this, int(delayMs), start);
    else
        start();
}

// Voids both the running task and any result already queued back.
void TessivoStore::cancelEditorPreviewRender() {
    cancelTask(previewRenderTask);
    pendingEditorPreviewSignature.reset();
    previewRenderToken = freshToken();
}

// ---- Stroke-preview base -------------------------------------------------------------------------

void TessivoStore::requestSubjectStrokePreviewBase() {
    // With regions selected or no preview source there is no subject outline base, so both images
    // are cleared.
    if (!m_selectedRegionIDs.isEmpty() || m_previewSourceImage.isNull()) {
        setSubjectStrokePreviewBaseImage({});
        setSubjectStrokePreviewFallbackOverlay({});
        return;
    }
    // The cached outline is shown at once while the base renders.
    setSubjectStrokePreviewFallbackOverlay(cachedSubjectStrokeOverlay());
    // The base replaces the preview while the outline is edited, so a preview render in flight is
    // stopped.
    cancelEditorPreviewRender();
    cancelTask(subjectStrokePreviewBaseTask);
    setSubjectStrokePreviewBaseImage({});

    const EditorCompositionInput input = previewCompositionInput();
    const QString signature = subjectStrokePreviewBaseSignature(input, previewColorRange());
    // A base cached for the same inputs is shown without rendering.
    if (subjectStrokePreviewBaseCacheSignature == signature && !subjectStrokePreviewBaseCache.isNull()) {
        setSubjectStrokePreviewBaseImage(subjectStrokePreviewBaseCache);
        return;
    }
    subjectStrokePreviewBaseCache = QImage();
    subjectStrokePreviewBaseCacheSignature.reset();

    const QString filteredSignature = filteredSourceSignature(m_previewSourceImage, m_document.selectedFilter, m_document.photoAdjustments);
    // Unlike the preview, the base reuses the filtered source whenever its signature matches.
    const QImage cachedFiltered = editorFilteredSourceSignature == filteredSignature ? m_editorFilteredSourceImage : QImage();
    const TaskHandle task = makeTask();
    subjectStrokePreviewBaseTask = task;
    QPointer<TessivoStore> weak(this);
    editorPreviewRenderScheduler->submit([weak, task, input, cachedFiltered, signature] {
        if (task->isCancelled()) return;
        const QImage base = ImageComposer::renderSubjectStrokePreviewBase(input, cachedFiltered, *task);
        applyOn(QCoreApplication::instance(), [weak, task, base, signature] {
            TessivoStore* store = weak.data();
            // A stale or empty result is dropped and leaves the base image empty.
            if (!store || task->isCancelled() || store->subjectStrokePreviewBaseTask != task || base.isNull()) return;
            store->subjectStrokePreviewBaseCache = base;
            store->subjectStrokePreviewBaseCacheSignature = signature;
            store->setSubjectStrokePreviewBaseImage(base);
            store->subjectStrokePreviewBaseTask.reset();
        });
    });
}

// Clears both images so the screen falls back to the normal preview.
void TessivoStore::cancelSubjectStrokePreviewBase() {
    cancelTask(subjectStrokePreviewBaseTask);
    setSubjectStrokePreviewBaseImage({});
    setSubjectStrokePreviewFallbackOverlay({});
}

// ---- Subject output --------------------------------------------------------------------------------

void TessivoStore::scheduleSubjectOutputRender(qint64 delayMs) {
    // Masks of selected subjects are collected in document order; subjects without a mask are
    // skipped.
    cancelTask(subjectOutputRenderTask);
    subjectRenderToken = freshToken();
    QList<QImage> masks;
    for (const auto& subject : m_document.detectedSubjects)
        if (m_document.selectedSubjectIDs.contains(subject.id) && !subject.mask.isNull()) masks.append(subject.mask);
    // With no masks the subject is cleared synchronously and the preview re-rendered.
    if (masks.isEmpty()) {
        setSubjectMask({});
        setSelectedSubjectBounds(std::nullopt);
        setSubjectStrokeOverlay({});
        subjectStrokeOverlayCacheSignature.reset();
        requestEditorPreviewRender();
        return;
    }

    const TaskHandle task = makeTask();
    subjectOutputRenderTask = task;
    const Token token = subjectRenderToken;
    QPointer<TessivoStore> weak(this);
    auto run = [weak, task, token, masks] {
        if (!weak || task->isCancelled()) return;
        runDetached(TaskPriority::userInitiated, [weak, task, token, masks] {
            if (task->isCancelled()) return;
            // One grey mask is its own union; keeping it keeps every cache keyed by it warm.
            const QImage mask = masks.size() == 1 && masks.first().format() == QImage::Format_Grayscale8
                                    ? masks.first()
                                    : ImageComposer::unionMask(masks);
            const QRectF bounds = maskBounds(mask);
            applyOn(QCoreApplication::instance(), [weak, task, token, mask, bounds] {
                TessivoStore* store = weak.data();
                // Same checks as the preview: store alive, task not cancelled, token unchanged.
                if (!store || task->isCancelled() || store->subjectRenderToken != token) return;
                store->subjectOutputRenderTask.reset();
                store->setSubjectMask(mask);
                // A null union mask clears the bounds.
                store->setSelectedSubjectBounds(mask.isNull() ? std::nullopt : std::optional<QRectF>(bounds));
                store->setSubjectStrokeOverlay({});
                store->subjectStrokeOverlayCacheSignature.reset();
                store->requestEditorPreviewRender();
            });
        });
    };
    // The delay applies before the job is handed to a background thread.
    if (delayMs > 0)
        afterDelay(this, int(delayMs), run);
    else
        run();
}

// The new token voids results already queued back.
void TessivoStore::cancelSubjectOutputRender() {
    cancelTask(subjectOutputRenderTask);
    subjectRenderToken = freshToken();
}

// ---- Cache release ---------------------------------------------------------------------------------

void TessivoStore::completeEntityGuide() {
    // Idempotent: the preference is written only the first time.
    if (m_hasCompletedEntityGuide) return;
    setHasCompletedEntityGuide(true);
    preferences_->setBool(Preferences::entityGuideCompletedKey, true);
}

// Work in flight is cancelled first so no late result refills the caches cleared below.
void TessivoStore::releaseEditorCaches() {
    cancelEditorPreviewRender();
    cancelSubjectOutputRender();
    cancelSubjectStrokePreviewBase();
    cancelRecognitionWork(true);
    clearDerivedEditorImages();
    setSubjectStrokeOverlay({});
    subjectStrokeOverlayCacheSignature.reset();
    subjectStrokeOverlayImageCache.clear();
    ImageComposer::releaseCaches();
}

// Also drops the whole undo history, which holds full document snapshots.
void TessivoStore::handleMemoryWarning() {
    signpostEvent("MemoryWarning");
    undoHistory_.clear();
    emit undoStacksChanged();
    releaseEditorCaches();
}

}  // namespace tessivo
