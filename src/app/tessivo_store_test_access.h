/*
 * Every member is a static one-line forwarder that takes the store by reference and either calls
 * one of its private setters or hands back one of its private fields. A test reaches the store's
 * internals only through these names. Getters return references into the store, which stay valid
 * only while that store lives and change as its background work moves on.
 */
#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The one door tests and benchmarks use into the store's private parts: its document setters (to
// arrange a state directly) and its internal tokens, tasks, schedulers and caches (to wait for
// background work and check what it left behind). The app itself never includes this header.
#include "app/tessivo_store.h"

namespace tessivo {

class StoreTestAccess {
public:
    // ---- Arranging a state --------------------------------------------------------------------
    static void setSelectedRegionIDs(TessivoStore& s, const QSet<QUuid>& ids) { s.setSelectedRegionIDs(ids); }
    // Only sets an id: the store's setter also takes std::nullopt to clear the selection, which
    // this wrapper cannot pass.
    static void setSelectedStickerID(TessivoStore& s, QUuid id) { s.setSelectedStickerID(id); }
    static void setStage(TessivoStore& s, AppStage stage) { s.setStageField(stage); }
    static void setNubraEnabled(TessivoStore& s, bool on) { s.setIsNubraEnabled(on); }
    static void setNubraStyle(TessivoStore& s, NubraStyle style) { s.setNubraStyleField(style); }
    static void setSavedPhotos(TessivoStore& s, const QList<QImage>& images) { s.setSavedPhotos(images); }
    static void setTransitionImage(TessivoStore& s, const QImage& image) { s.setTransitionImage(image); }
    static void setSourceImage(TessivoStore& s, const QImage& image) { s.setSourceImage(image); }
    static void setSaveAbsorbImage(TessivoStore& s, const QImage& image) { s.setSaveAbsorbImage(image); }
    static void setIsSaveShrinking(TessivoStore& s, bool on) { s.setIsSaveShrinking(on); }
    static void setIsIdentifyingEntity(TessivoStore& s, bool on) { s.setIsIdentifyingEntity(on); }
    static void setSelectedSubjectBounds(TessivoStore& s, const QRectF& bounds) { s.setSelectedSubjectBounds(bounds); }
    // Passing std::nullopt clears the offset.
    static void setPrintOffset(TessivoStore& s, std::optional<QPointF> offset) { s.setPrintOffsetField(offset); }
    static EditorCompositionInput saveCompositionInput(const TessivoStore& s) { return s.saveCompositionInput(); }

    // ---- Background work ----------------------------------------------------------------------
    // Automatic recognition has run for the open photo and no identification is under way.
    static bool subjectsSettled(const TessivoStore& s) { return s.hasAttemptedEntityRecognition() && !s.isIdentifyingEntity(); }
    static bool hasHeldRecognition(const TessivoStore& s) { return s.heldRecognition.has_value(); }
    static bool automaticRecognitionDue(const TessivoStore& s) { return s.automaticRecognitionDue; }
    static bool hasAttemptedEntityRecognition(const TessivoStore& s) { return s.hasAttemptedEntityRecognition(); }
    // Held as std::nullopt while the store has no signature of that kind.
    static const std::optional<QString>& pendingEditorPreviewSignature(const TessivoStore& s) { return s.pendingEditorPreviewSignature; }
    static const std::optional<QString>& renderedEditorPreviewSignature(const TessivoStore& s) { return s.renderedEditorPreviewSignature; }
    static const std::optional<QString>& editorFilteredSourceSignature(const TessivoStore& s) { return s.editorFilteredSourceSignature; }
    // Returned by reference through the store's pointer, so the scheduler must exist when this is
    // called.
    static SerialExecutor& editorPreviewRenderScheduler(const TessivoStore& s) { return *s.editorPreviewRenderScheduler; }
    // Reads as running while the store still holds a handle for the task, through bool() of the
    // handle; a finished task still counts until the store resets that handle.
    static bool subjectOutputRenderRunning(const TessivoStore& s) { return bool(s.subjectOutputRenderTask); }
    static bool subjectThumbnailRunning(const TessivoStore& s) { return bool(s.subjectThumbnailTask); }
    // Returned as a copy, so a test can keep it and compare it later to see whether the store has
    // issued a new token since.
    static Token entityIdentificationToken(const TessivoStore& s) { return s.entityIdentificationToken; }
    static const QImage& cachedEntityRecognitionImage(const TessivoStore& s) { return s.cachedEntityRecognitionImage; }
    static const std::optional<QString>& cachedEntityRecognitionSourceSignature(const TessivoStore& s) {
        return s.cachedEntityRecognitionSourceSignature;
    }
    static const std::optional<QString>& subjectStrokeOverlayCacheSignature(const TessivoStore& s) {
        return s.subjectStrokeOverlayCacheSignature;
    }
    static const KeyedImageCache& subjectStrokeOverlayImageCache(const TessivoStore& s) { return s.subjectStrokeOverlayImageCache; }
    static const std::optional<QSet<QUuid>>& strokeWidthEditingRegionIDs(const TessivoStore& s) { return s.strokeWidthEditingRegionIDs; }
    static const std::optional<QDateTime>& saveStartedAt(const TessivoStore& s) { return s.saveStartedAt; }
    static bool hasRequestedRemoteConfiguration(const TessivoStore& s) { return s.hasRequestedRemoteConfiguration; }
    // The one non-const reference here, so a test can inspect, cancel or replace the task the
    // store will see.
    static TaskHandle& remoteConfigTask(TessivoStore& s) { return s.remoteConfigTask; }
};

}  // namespace tessivo
