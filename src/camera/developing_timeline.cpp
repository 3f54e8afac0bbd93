// SPDX-License-Identifier: GPL-3.0-or-later
// The developing screen's timeline.
#include "developing_timeline.h"

#include "app/tessivo_store.h"

namespace tessivo {

DevelopingTimeline::DevelopingTimeline(QObject* parent) : QObject(parent) {}

// Shared setter: takes the field and a member-function pointer to its change signal, and emits
// only on an actual change.
void DevelopingTimeline::set(bool& field, bool value, void (DevelopingTimeline::*changed)()) {
    if (field == value) return;
    field = value;
    emit(this->*changed)();
}

void DevelopingTimeline::setStore(TessivoStore* store) {
    if (store_ == store) return;
    store_ = store;
    connectStore();
    emit storeChanged();
}

void DevelopingTimeline::setCamera(CameraController* camera) {
    if (camera_ == camera) return;
    // The camera supplies only the clock, so nothing needs rewiring.
    camera_ = camera;
    emit cameraChanged();
}

void DevelopingTimeline::connectStore() {
    for (const auto& connection : connections_) disconnect(connection);
    connections_.clear();
    if (!store_) return;
    // A transition image that arrives during a run may let the print start and the editor open get
    // scheduled; outside a run it is ignored.
    connections_ << connect(store_, &TessivoStore::transitionImageChanged, this, [this] {
        if (!isRunning_) return;
        startPrintIfPossible();
        scheduleEditorOpen();
    });
    connections_ << connect(store_, &TessivoStore::previewSourceImageChanged, this, [this] {
        if (isRunning_) scheduleEditorOpen();
    });
}

qint64 DevelopingTimeline::now() const {
    // Without a camera, timing falls back to the system clock.
    return camera_ ? camera_->captureService().clock()->nowMs() : CameraClock::system()->nowMs();
}

void DevelopingTimeline::after(qint64 delayMs, std::function<void()> step) {
    (camera_ ? camera_->captureService().clock() : CameraClock::system())->schedule(this, delayMs, std::move(step));
}

void DevelopingTimeline::appeared() {
    // The new token voids every step still pending from an earlier run.
    animationToken_ = freshToken();
    isRunning_ = true;
    set(isFrameReady_, false, &DevelopingTimeline::isFrameReadyChanged);
    set(hasStartedPrint_, false, &DevelopingTimeline::hasStartedPrintChanged);
    set(isSettling_, false, &DevelopingTimeline::isSettlingChanged);
    set(isReturningToIsland_, false, &DevelopingTimeline::isReturningToIslandChanged);
    set(hasScheduledEditorOpen_, false, &DevelopingTimeline::hasScheduledEditorOpenChanged);
    // The start time is the baseline for both the minimum developing duration and the absolute
    // limit.
    developingStartedAt_ = now();
    emit runStarted();  // the shrink animation starts with the run
    const Token token = animationToken_;
    after(frameReadyDelayMs, [this, token] {
        if (token != animationToken_) return;
        set(isFrameReady_, true, &DevelopingTimeline::isFrameReadyChanged);
        startPrintIfPossible();
    });
    // If the print has not started by the fallback delay, the store is asked to ensure a
    // transition image and the print is tried again.
    after(transitionImageFallbackDelayMs_, [this, token] {
        if (token != animationToken_ || hasStartedPrint_ || !store_) return;
        store_->ensureTransitionImage();
        startPrintIfPossible();
    });
}

void DevelopingTimeline::disappeared() {
    animationToken_ = freshToken();  // every pending step of the run now does nothing
    isRunning_ = false;
}

void DevelopingTimeline::startPrintIfPossible() {
    // The print starts once per run, and only after the frame is ready and a transition image
    // exists.
    if (!isFrameReady_ || hasStartedPrint_ || !store_ || store_->transitionImage().isNull()) return;
    set(hasStartedPrint_, true, &DevelopingTimeline::hasStartedPrintChanged);
    const Token token = animationToken_;
    // The settle and island-return delays are counted from the print start.
    after(settleDelayMs, [this, token] {
        if (token != animationToken_) return;
        set(isSettling_, true, &DevelopingTimeline::isSettlingChanged);
    });
    after(islandReturnDelayMs, [this, token] {
        if (token != animationToken_) return;
        set(isReturningToIsland_, true, &DevelopingTimeline::isReturningToIslandChanged);
    });
    scheduleEditorOpen();
}

void DevelopingTimeline::scheduleEditorOpen() {
    // The editor open is scheduled once per run, and only after the print has started.
    if (!hasStartedPrint_ || hasScheduledEditorOpen_) return;
    set(hasScheduledEditorOpen_, true, &DevelopingTimeline::hasScheduledEditorOpenChanged);
    // The deadline is fixed when the open is scheduled and is not moved by later polls.
    const qint64 deadline = now() + captureCompletionTimeoutMs_;
    // The wait is the minimum duration less the time already elapsed, clamped at zero. With a 2000
    // ms minimum, 1500 ms elapsed gives 500 ms; 2500 ms elapsed gives 0.
    const qint64 delay = std::max<qint64>(0, minimumDevelopingDurationMs_ - (now() - developingStartedAt_));
    const Token token = animationToken_;
    after(delay, [this, token, deadline] { tryOpenEditor(token, deadline); });
}

void DevelopingTimeline::tryOpenEditor(Token token, qint64 deadline) {
    if (token != animationToken_ || !store_) return;
    if (store_->isEditorReady()) {
        store_->openEditor();
        return;
    }
    const qint64 time = now();
    const bool beforeDeadline = time < deadline;
    const bool withinLimit = time - developingStartedAt_ < absoluteLimitMs;
    // A capture in flight is ended by its own watchdog; an accepted photo is being prepared.
    const bool photoOnItsWay = store_->isCaptureProcessing() || !store_->sourceImage().isNull();
    // Polling goes on while the deadline is ahead or a photo is still coming, but never past the
    // absolute limit from the developing start.
    if ((beforeDeadline || photoOnItsWay) && withinLimit) {
        // The poll interval depends on whether the source image has arrived yet.
        const qint64 poll = store_->sourceImage().isNull() ? photoPollMs : readyPollMs;
        after(poll, [this, token, deadline] { tryOpenEditor(token, deadline); });
        return;
    }
    // On giving up, the store is reset and the toast shown only if the stage is still developing,
    // so a screen that has already moved on is left alone.
    if (store_->stage() == AppStage::developing) {
        store_->resetToCamera();
        store_->showToast(QStringLiteral("camera.capture.failed"));
    }
}

}  // namespace tessivo
