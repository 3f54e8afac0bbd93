// SPDX-License-Identifier: GPL-3.0-or-later
// The camera controller: service callbacks moved to the main thread and the guarded requests.
#include "camera_controller.h"

#include <cmath>

namespace tessivo {

namespace {
// Stores the value and emits the signal only when it changed; owner must be a CameraController.
template <typename T>
void assign(QObject* owner, T& field, const T& value, void (CameraController::*signal)()) {
    if (field == value) return;
    field = value;
    emit(static_cast<CameraController*>(owner)->*signal)();
}
}  // namespace

CameraController::CameraController(CaptureDeviceFactory makeDevice, std::shared_ptr<CameraClock> clock, QObject* parent)
    : QObject(parent), service_(std::make_unique<CameraCaptureService>(std::move(makeDevice), std::move(clock))) {
    // Wired in the constructor, before anything can call the service, as the service requires.
    wireCallbacks();
}

CameraController::~CameraController() {
    // The service's queues are joined before the controller's fields go.
    service_.reset();
}

// Off, and any value not listed, map to the device's off.
DeviceFlashMode CameraController::deviceFlashMode(FlashMode mode) {
    switch (mode) {
    case FlashMode::automatic: return DeviceFlashMode::automatic;
    case FlashMode::on: return DeviceFlashMode::on;
    case FlashMode::off: break;
    }
    return DeviceFlashMode::off;
}

// Each callback runs on one of the service's queues; applyOn moves the work to the controller's
// thread, so the controller's fields are only touched there.
void CameraController::wireCallbacks() {
    CameraCaptureService::Callbacks callbacks;
    callbacks.onStateChange = [this](bool ready, bool unavailable) {
        applyOn(this, [this, ready, unavailable] {
            assign(this, isReady_, ready, &CameraController::isReadyChanged);
            assign(this, isUnavailable_, unavailable, &CameraController::isUnavailableChanged);
        });
    };
    callbacks.onCameraPositionChange = [this](CameraPosition position) {
        applyOn(this, [this, position] {
            // canFlash() is compared before and after, so canFlashChanged fires only when its
            // answer actually changes.
            const bool couldFlash = canFlash();
            assign(this, cameraPosition_, position, &CameraController::cameraPositionChanged);
            if (canFlash() != couldFlash) emit canFlashChanged();
        });
    };
    callbacks.onFlashAvailabilityChange = [this](bool hasFlash) {
        applyOn(this, [this, hasFlash] {
            const bool couldFlash = canFlash();
            deviceHasFlash_ = hasFlash;
            if (canFlash() != couldFlash) emit canFlashChanged();
        });
    };
    callbacks.onCameraCountChange = [this](int count) {
        applyOn(this, [this, count] {
            const bool couldSwitch = canSwitchCamera();
            cameraCount_ = count;
            if (canSwitchCamera() != couldSwitch) emit canSwitchCameraChanged();
        });
    };
    callbacks.onZoomChange = [this](double zoom) {
        applyOn(this, [this, zoom] {
            // For example, from 1.0 a report of 1.005 is ignored and 1.02 is kept.
            if (std::abs(zoom - zoomFactor_) <= 0.01 + 1e-9) return;  // 0.01 itself, despite rounding
            zoomFactor_ = zoom;
            emit zoomFactorChanged();
        });
    };
    callbacks.onSwitchingChange = [this](bool switching) {
        applyOn(this, [this, switching] { setIsSwitchingCamera(switching); });
    };
    callbacks.onCaptureReadinessChange = [this](bool ready) {
        applyOn(this, [this, ready] { assign(this, isCaptureReady_, ready, &CameraController::isCaptureReadyChanged); });
    };
    callbacks.onPhotoCapture = [this](QUuid id, QImage image) {
        applyOn(this, [this, id, image] { photoDelivered(id, image); });
    };
    callbacks.onPhotoDidCapture = [this](QUuid id) {
        applyOn(this, [this, id] {
            // Only the shutter of the current capture counts. A fresh token each time means
            // repeated events still read as a change.
            if (activeCaptureID_ != id) return;
            photoDidCaptureToken_ = QUuid::createUuid();
            emit photoDidCaptureTokenChanged();
        });
    };
    callbacks.onFilteredPreview = [this](QImage image) {
        applyOn(this, [this, image] {
            // Repeated null previews are skipped; any non-null image is always emitted.
            if (image.isNull() && filteredPreview_.isNull()) return;
            filteredPreview_ = image;
            emit filteredPreviewChanged();
        });
    };
    callbacks.onPreviewSnapshot = [this](QImage image) {
        applyOn(this, [this, image] {
            previewSnapshot_ = image;
            emit previewSnapshotChanged();
        });
    };
    callbacks.onUnfilteredSnapshot = [this](QImage image) {
        applyOn(this, [this, image] {
            unfilteredSnapshot_ = image;
            emit unfilteredSnapshotChanged();
        });
    };
    callbacks.onLiveFrame = [this](QImage image) {
        applyOn(this, [this, image] {
            liveFrame_ = image;
            emit liveFrameChanged();
        });
    };
    service_->setCallbacks(std::move(callbacks));
}

void CameraController::photoDelivered(QUuid id, const QImage& image) {
    // A matching answer clears activeCaptureID_, so any later answer for the same ID is ignored. A
    // null image turns into a new failure token instead of a picture.
    if (activeCaptureID_ != id) return;  // a late answer for an older capture
    activeCaptureID_.reset();
    if (!image.isNull()) {
        capturedImage_ = image;
        emit capturedImageChanged();
    } else {
        captureFailureToken_ = QUuid::createUuid();
        emit captureFailureTokenChanged();
    }
}

void CameraController::setIsSwitchingCamera(bool value) {
    assign(this, isSwitchingCamera_, value, &CameraController::isSwitchingCameraChanged);
}

void CameraController::start() {
    service_->setPreviewProcessingEnabled(true);
    service_->configureAndStart();
}

bool CameraController::capturePhoto(int flashMode) {
    // Refused, returning false, while not ready, not capture-ready or switching. Preview
    // processing is turned off for the capture; start() turns it back on.
    if (!isReady_ || !isCaptureReady_ || isSwitchingCamera_) return false;
    const QUuid id = QUuid::createUuid();
    activeCaptureID_ = id;
    if (!capturedImage_.isNull()) {
        capturedImage_ = QImage();
        emit capturedImageChanged();
    }
    service_->setPreviewProcessingEnabled(false);
    // Values from 0 to off's value are taken as they are; anything else becomes automatic.
    const FlashMode mode = flashMode >= 0 && flashMode <= int(FlashMode::off) ? FlashMode(flashMode) : FlashMode::automatic;
    service_->capturePhoto(id, deviceFlashMode(mode));
    return true;
}

void CameraController::setZoom(double displayFactor) {
    // Ignored while not ready or switching cameras.
    if (!isReady_ || isSwitchingCamera_) return;
    service_->setZoom(displayFactor);
}

void CameraController::setFilter(int filter) {
    // Values outside 0…posterize are ignored.
    if (filter < 0 || filter > int(PhotoFilter::posterize)) return;
    service_->setFilter(PhotoFilter(filter));
}

void CameraController::switchCamera() { service_->switchCamera(); }
void CameraController::stop() { service_->stop(); }
void CameraController::setPreviewProcessingEnabled(bool enabled) { service_->setPreviewProcessingEnabled(enabled); }

// Only the controller's copy is cleared; the service is not told.
void CameraController::clearFilteredPreview() {
    if (filteredPreview_.isNull()) return;
    filteredPreview_ = QImage();
    emit filteredPreviewChanged();
}

void CameraController::focusAtShownPoint(double x, double y) {
    // Only the preview's mirroring is undone here; the point is not turned for a rotated sensor.
    const QPointF point = CameraCaptureService::pointOfInterest({x, y}, false, isPreviewMirrored());
    service_->focus(point.x(), point.y());
}

void CameraController::beginZoomGesture() { service_->beginZoomGesture(); }
void CameraController::changeZoomGesture(double scale) { service_->changeZoomGesture(scale); }
void CameraController::endZoomGesture() { service_->endZoomGesture(); }

}  // namespace tessivo
