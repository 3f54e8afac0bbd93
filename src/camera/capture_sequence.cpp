// SPDX-License-Identifier: GPL-3.0-or-later
// The camera screen's capture rules.
#include "capture_sequence.h"

#include "core/log.h"

#include "app/tessivo_store.h"

namespace tessivo {

CaptureSequence::CaptureSequence(QObject* parent) : QObject(parent) {}

CaptureSequence::CaptureSequence(TessivoStore* store, CameraController* camera, QObject* parent) : QObject(parent) {
    store_ = store;
    camera_ = camera;
    connectSources();
}

void CaptureSequence::setStore(TessivoStore* store) {
    if (store_ == store) return;
    store_ = store;
    connectSources();
    emit storeChanged();
}

void CaptureSequence::setCamera(CameraController* camera) {
    if (camera_ == camera) return;
    camera_ = camera;
    connectSources();
    emit cameraChanged();
}

void CaptureSequence::connectSources() {
    for (const auto& connection : connections_) disconnect(connection);
    connections_.clear();
    // Each rewiring deletes the previous import, and a new one is built for the new store and
    // camera pair.
    delete import_;
    import_ = nullptr;
    if (!store_ || !camera_) return;
    import_ = new PhotoImport(store_, camera_, this);
    connections_ << connect(import_, &PhotoImport::isImportingChanged, this, &CaptureSequence::isImportingChanged);
    // Either readiness signal rechecks whether a deferred capture can fire now.
    connections_ << connect(camera_, &CameraController::isReadyChanged, this, &CaptureSequence::checkDeferredCapture);
    connections_ << connect(camera_, &CameraController::isCaptureReadyChanged, this, &CaptureSequence::checkDeferredCapture);
    connections_ << connect(camera_, &CameraController::isUnavailableChanged, this, [this] {
        // A camera that turns unavailable during a wait ends it at once with the failure toast
        // instead of letting the 8 s expiry run out.
        if (camera_->isUnavailable() && capturesWhenCameraReady_) {
            setCapturesWhenCameraReady(false);
            showFailure();
        }
    });
    connections_ << connect(store_, &TessivoStore::savedPhotosChanged, this, &CaptureSequence::latestSavedPhotoChanged);
    // A wait belongs to the camera screen: leaving the camera ends it, so it never fires elsewhere.
    connections_ << connect(store_, &TessivoStore::stageChanged, this, [this] {
        if (store_->stage() == AppStage::camera) return;
        // The fresh token makes any pending wait expiry compare unequal, so it does nothing.
        deferredCaptureToken_ = freshToken();
        setCapturesWhenCameraReady(false);
    });
}

QImage CaptureSequence::latestSavedPhoto() const {
    // The first saved photo is taken as the newest.
    return store_ && !store_->savedPhotos().isEmpty() ? store_->savedPhotos().first() : QImage();
}

void CaptureSequence::after(qint64 delayMs, std::function<void()> step) {
    // Without a camera there is no clock, and the step is dropped rather than run.
    if (camera_) camera_->captureService().clock()->schedule(this, delayMs, std::move(step));
}

void CaptureSequence::setCapturesWhenCameraReady(bool value) {
    if (capturesWhenCameraReady_ == value) return;
    capturesWhenCameraReady_ = value;
    emit capturesWhenCameraReadyChanged();
}

void CaptureSequence::setPreparingScreenFlash(bool value) {
    if (isPreparingScreenFlash_ == value) return;
    isPreparingScreenFlash_ = value;
    emit isPreparingScreenFlashChanged();
}

void CaptureSequence::showFailure() {
    // Without a camera, trying again cannot help: the toast says so and points to a photo from files.
    if (store_) store_->showToast(camera_ && camera_->isUnavailable() ? noCameraToastKey : failureToastKey);
}

void CaptureSequence::screenAppeared(bool defersCameraStart) {
    if (!store_ || !camera_) return;
    // A new token cancels a wait expiry left over from an earlier visit to the screen.
    deferredCaptureToken_ = freshToken();
    setCapturesWhenCameraReady(false);
    if (!defersCameraStart) camera_->start();
    camera_->setFilter(int(store_->selectedFilter()));
    if (store_->selectedFilter() == PhotoFilter::none) camera_->clearFilteredPreview();
}

void CaptureSequence::capturePressed() {
    // The signpost is recorded before any guard, so every press is logged, even ignored ones.
    signpostEvent("ShutterPressed");
    if (!store_ || !camera_) return;
    // Presses are ignored while a capture is processing or a screen flash is being prepared.
    if (store_->isCaptureProcessing() || isPreparingScreenFlash_) return;
    if (camera_->isReady()) {
        if (!camera_->isCaptureReady()) {
            // The camera is running but cannot capture yet, so the wait starts without starting
            // the camera again.
            deferCapture(false);
            return;
        }
        // Any pending wait is cleared because the capture is decided now.
        setCapturesWhenCameraReady(false);
        // While the camera is switching, the press is dropped with no toast.
        if (camera_->isSwitchingCamera()) return;
        // Front camera with the flash on takes the screen-flash path, which captures 120 ms later.
        if (camera_->isFrontCamera() && store_->flashMode() == FlashMode::on) {
            startScreenFlash();
            return;
        }
        if (!performCapture()) showFailure();
        return;
    }
    // The camera is not ready: it is started, and the press waits up to 8 s.
    deferCapture(true);
    if (camera_->isUnavailable()) {
        setCapturesWhenCameraReady(false);
        showFailure();
    }
}

void CaptureSequence::deferCapture(bool startCamera) {
    if (startCamera) camera_->start();
    // A second press during a wait still starts the camera but adds no wait.
    if (capturesWhenCameraReady_) return;  // one wait at a time; its expiry is not restarted
    // The expiry checks both the flag and its own token. If wait A starts at 0 s, ends at 3 s, and
    // wait B starts at 5 s, A's expiry at 8 s sees B's token and does nothing; B fails only at 13
    // s.
    deferredCaptureToken_ = freshToken();
    const Token token = deferredCaptureToken_;
    setCapturesWhenCameraReady(true);
    after(deferredCaptureWaitMs, [this, token] {
        if (!capturesWhenCameraReady_ || deferredCaptureToken_ != token) return;
        setCapturesWhenCameraReady(false);
        showFailure();
    });
}

void CaptureSequence::checkDeferredCapture() {
    if (!capturesWhenCameraReady_ || !camera_) return;
    if (!camera_->isReady() || !camera_->isCaptureReady() || camera_->isSwitchingCamera()) return;
    // The flag is cleared before queueing, so a second readiness signal in the same turn cannot
    // queue another press.
    setCapturesWhenCameraReady(false);
    // On the next turn of the main thread, with every check again.
    QMetaObject::invokeMethod(this, &CaptureSequence::capturePressed, Qt::QueuedConnection);
}

bool CaptureSequence::performCapture(std::optional<bool> front) {
    const FlashMode flash = store_->flashMode();
    // The controller refuses when the camera is not ready, not ready to capture, or switching.
    if (!camera_->capturePhoto(int(flash))) return false;
    // Haptics: none on desktops (DeviceFeedback).
    const bool isFront = front.value_or(camera_->isFrontCamera());
    // The front camera counts its flash only when it is on (the screen flash); the back camera
    // counts on and auto. Back with auto gives true; front with auto gives false.
    const bool flashInPlay = isFront ? flash == FlashMode::on : flash != FlashMode::off;
    QPointer<TessivoStore> store = store_;
    if (flashInPlay) {
        // A capture with a flash does not develop from the preview; the store's capture gets a 30
        // s watchdog that calls captureTimedOut.
        const QUuid token = store_->beginCapture(true);
        after(flashCaptureWatchdogMs, [store, token] {
            if (store) store->captureTimedOut(token);
        });
    } else {
        const QUuid token = store_->beginCaptureAndDevelop(camera_->previewSnapshot(), isFront);
        // In this branch, back means the flash is off, giving 4 s; front with off or auto gives 8
        // s.
        const qint64 watchdog = isFront || flash != FlashMode::off ? frontCaptureWatchdogMs : flashOffCaptureWatchdogMs;
        after(watchdog, [store, token] {
            if (store) store->captureFailed(token);
        });
    }
    return true;
}

void CaptureSequence::startScreenFlash() {
    setPreparingScreenFlash(true);
    // The display brightness cannot be set on desktops; the white layer is the flash.
    store_->setScreenFlashOpacity(0);
    store_->setScreenFlashOpacity(1);
    // White layer first, then 120 ms later the capture, then 280 ms after that the layer goes off,
    // so the white lasts about 400 ms.
    after(screenFlashCaptureDelayMs, [this] {
        // A store or camera gone by then counts as a failed capture.
        const bool captured = store_ && camera_ && performCapture(true);
        after(screenFlashEndDelayMs, [this, captured] { endScreenFlash(captured); });
    });
}

void CaptureSequence::endScreenFlash(bool captured) {
    // The white layer is cleared whether or not the capture started.
    if (store_) store_->setScreenFlashOpacity(0);
    setPreparingScreenFlash(false);
    if (!captured) showFailure();
}

void CaptureSequence::importPhoto(const QUrl& url) {
    // An empty URL is ignored, and without a store and camera there is no import.
    if (import_ && !url.isEmpty()) import_->setSelectedPhoto(url);
}

void CaptureSequence::importPhotoData(const QByteArray& data) {
    if (import_) import_->importData(data);
}

}  // namespace tessivo
