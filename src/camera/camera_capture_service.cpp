// SPDX-License-Identifier: GPL-3.0-or-later
// The capture service's session queue: configuration, start and stop, zoom, focus, the camera
// switch and captures. Frame processing and photo decoding are in camera_capture_service_frames.cpp.
#include "camera_capture_service.h"

#include "core/blocking_call.h"

#include <QPointer>
#include <cmath>

namespace tessivo {

CameraCaptureService::CameraCaptureService(CaptureDeviceFactory makeDevice, std::shared_ptr<CameraClock> clock)
    : makeDevice_(std::move(makeDevice)), clock_(clock ? std::move(clock) : CameraClock::system()) {
    sessionThread_.setObjectName(QStringLiteral("tessivo.camera.capture-session"));
    sessionContext_ = new QObject;
    sessionContext_->moveToThread(&sessionThread_);
    sessionThread_.start();
}

// The device is made when the camera is first started, not with the service: the Qt Multimedia
// backend it brings (FFmpeg and about ninety libraries) would otherwise load while the app starts,
// and a user who only edits never needs it.
void CameraCaptureService::makeDeviceIfNeeded() {
    if (deviceMade_) return;
    deviceMade_ = true;
    device_ = makeDevice_ ? makeDevice_() : nullptr;
    if (!device_) return;
    CaptureDevice::Handlers handlers;
    handlers.readinessChanged = [this](bool ready) { reportReadiness(ready); };
    handlers.exposed = [this](int request) {
        const auto found = captureIDsByRequest_.constFind(request);
        if (found != captureIDsByRequest_.constEnd() && callbacks_.onPhotoDidCapture) callbacks_.onPhotoDidCapture(*found);
    };
    handlers.captured = [this](int request, CapturedPhoto photo) { photoCaptured(request, std::move(photo)); };
    handlers.captureFailed = [this](int request) { photoFailed(request); };
    handlers.frame = [this](CameraFrame frame) {
        frame.generation = inputGeneration_.load();
        frameArrived(std::move(frame));
    };
    handlers.failed = [this] {
        reportState(false, true);
        reportReadiness(false);
    };
    device_->setHandlers(std::move(handlers));
}

CameraCaptureService::~CameraCaptureService() {
    // The device goes first, on its own thread, so no frame or photo arrives after this point.
    runOnAndWait(sessionContext_, [this] { device_.reset(); });
    sessionThread_.quit();
    sessionThread_.wait();
    videoQueue_.waitForIdle();
    photoProcessingQueue_.waitForIdle();
    delete sessionContext_;  // with it any step posted to the finished session thread
}

void CameraCaptureService::onSession(std::function<void()> job) {
    applyOn(sessionContext_, std::move(job));
}

void CameraCaptureService::after(qint64 delayMs, std::function<void()> job) {
    clock_->schedule(sessionContext_, delayMs, std::move(job));
}

void CameraCaptureService::waitForIdle() {
    // Jobs hop between the queues (preview → session, photo → session), so drain them a few times.
    for (int round = 0; round < 4; ++round) {
        runOnAndWait(sessionContext_, [] {});
        videoQueue_.waitForIdle();
        photoProcessingQueue_.waitForIdle();
    }
}

void CameraCaptureService::reportState(bool ready, bool unavailable) {
    if (callbacks_.onStateChange) callbacks_.onStateChange(ready, unavailable);
}

void CameraCaptureService::reportReadiness(bool ready) {
    if (callbacks_.onCaptureReadinessChange) callbacks_.onCaptureReadinessChange(ready);
}

// ---- Configuration, start and stop -------------------------------------------------------------

std::optional<QSize> CameraCaptureService::chooseStillSize(const QList<QSize>& sizes) {
    std::optional<QSize> best;
    std::optional<QSize> smallest;
    for (const QSize& size : sizes) {
        const qint64 area = qint64(size.width()) * size.height();
        if (area <= maxPhotoPixels && (!best || area > qint64(best->width()) * best->height())) best = size;
        if (!smallest || area < qint64(smallest->width()) * smallest->height()) smallest = size;
    }
    return best ? best : smallest;
}

void CameraCaptureService::configureAndStart() {
    onSession([this] { configureAndStartNow(); });
}

bool CameraCaptureService::openCamera(const CameraDescription& camera) {
    ++inputGeneration_;
    if (!device_->open(camera.id)) return false;
    activeCamera_ = camera;
    activePosition_ = camera.position;
    activeIsFront_ = camera.position == CameraPosition::front;
    rotatedSensor_ = device_->deliversRotatedFrames();
    return true;
}

void CameraCaptureService::configureAndStartNow() {
    makeDeviceIfNeeded();
    if (!isConfigured_) {
        const QList<CameraDescription> cameras = device_ ? device_->cameras() : QList<CameraDescription>();
        std::optional<CameraDescription> choice;
        for (CameraPosition position : {activePosition_, CameraPosition::back}) {
            for (const CameraDescription& camera : cameras)
                if (!choice && camera.position == position) choice = camera;
        }
        if (!choice && !cameras.isEmpty()) choice = cameras.first();  // the system default
        if (!choice || !openCamera(*choice)) {
            reportState(false, true);
            reportReadiness(false);
            return;
        }
        configurePhotoOutput();
        isConfigured_ = true;
    }
    if (!device_->isRunning() && !device_->start()) {
        reportState(false, true);
        reportReadiness(false);
        return;
    }
    reportState(true, false);
    if (callbacks_.onCameraCountChange) callbacks_.onCameraCountChange(int(device_->cameras().size()));
    if (callbacks_.onCameraPositionChange) callbacks_.onCameraPositionChange(activePosition_);
    reportReadiness(device_->isReadyForCapture());
}

void CameraCaptureService::configurePhotoOutput() {
    reportReadiness(device_->isReadyForCapture());
    if (callbacks_.onFlashAvailabilityChange) callbacks_.onFlashAvailabilityChange(device_->hasFlash());
    maxPhotoDimensions_ = chooseStillSize(device_->photoResolutions());
    if (maxPhotoDimensions_) device_->setPhotoResolution(*maxPhotoDimensions_);
    const double base = displayBase();
    const double target = std::min(maxDeviceZoom(), std::max(base, 1.0));
    if (std::abs(device_->zoom() - target) > 0.01) device_->setZoom(target);
    digitalZoom_ = 1.0;
    if (callbacks_.onZoomChange) callbacks_.onZoomChange(device_->zoom() / base);
}

void CameraCaptureService::stop() {
    videoQueue_.submit([this] {
        isPreviewProcessingEnabled_ = false;
        onSession([this] {
            if (device_ && device_->isRunning()) device_->stop();
            reportState(false, false);
            reportReadiness(false);
        });
    });
}

// ---- Zoom and focus -----------------------------------------------------------------------------

double CameraCaptureService::maxDeviceZoom() const { return device_ ? std::min(device_->maximumZoom(), 8.0) : 1.0; }

double CameraCaptureService::maxTotalZoom() const { return std::max(maxDeviceZoom(), digitalZoomLimit); }

double CameraCaptureService::displayBase() const {
    if (!device_ || activePosition_ == CameraPosition::front) return 1.0;
    double base = 1.0;
    bool found = false;
    for (double factor : device_->switchOverZoomFactors()) {
        if (factor > 1.01 && (!found || factor < base)) {
            base = factor;
            found = true;
        }
    }
    return std::max(1.0, std::min(base, maxDeviceZoom()));
}

double CameraCaptureService::currentDisplayFactor() const {
    return device_ && activeCamera_ ? device_->zoom() * digitalZoom_ / displayBase() : 1.0;
}

void CameraCaptureService::setZoomNow(double displayFactor, bool forceReport) {
    if (!device_ || !activeCamera_ || !std::isfinite(displayFactor)) return;
    const double base = displayBase();
    const double maxZoom = maxDeviceZoom();
    const double lowest = 1.0 / base;
    const double highest = std::max(maxTotalZoom() / base, lowest);
    const double totalZoom = std::max(std::min(highest, std::max(displayFactor, lowest)) * base, 1.0);
    // The device zooms as far as it can; the rest is a centre cut of its frames.
    const double deviceZoom = std::min(std::max(totalZoom, std::max(1.0, device_->minimumZoom())), maxZoom);
    device_->setZoom(deviceZoom);
    const double digital = std::max(1.0, totalZoom / deviceZoom);
    digitalZoom_ = digital;
    const qint64 now = clock_->nowMs();
    // At most 30 reports a second: 1/30 s has passed when 30 × elapsed ms reaches 1000.
    if (forceReport || !lastZoomUIUpdateTime_ || (now - *lastZoomUIUpdateTime_) * 30 >= 1000) {
        lastZoomUIUpdateTime_ = now;
        if (callbacks_.onZoomChange) callbacks_.onZoomChange(deviceZoom * digital / base);
    }
}

void CameraCaptureService::beginZoomGesture() {
    onSession([this] { zoomGestureStartFactor_ = currentDisplayFactor(); });
}

void CameraCaptureService::changeZoomGesture(double pinchScale) {
    // A broken gesture value must not drive the zoom to an edge.
    if (!std::isfinite(pinchScale) || pinchScale <= 0) return;
    onSession([this, pinchScale] {
        const double wanted = zoomGestureStartFactor_ * pinchScale;
        setZoomNow(wanted, false);
        // Past an end of the range the gesture starts over from there, so turning back zooms
        // back at once instead of first undoing the part that changed nothing.
        const double reached = currentDisplayFactor();
        if (std::abs(reached - wanted) > 1e-9) zoomGestureStartFactor_ = reached / pinchScale;
    });
}

void CameraCaptureService::endZoomGesture() {
    onSession([this] {
        zoomGestureStartFactor_ = currentDisplayFactor();
        lastZoomUIUpdateTime_ = clock_->nowMs();
        if (callbacks_.onZoomChange) callbacks_.onZoomChange(zoomGestureStartFactor_);
    });
}

void CameraCaptureService::setZoom(double displayFactor) {
    onSession([this, displayFactor] { setZoomNow(displayFactor, true); });
}

void CameraCaptureService::focus(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    const QPointF point(std::clamp(x, 0.0, 1.0), std::clamp(y, 0.0, 1.0));
    onSession([this, point] {
        if (!device_ || !activeCamera_) return;
        // A digitally zoomed picture shows the frame's centre: the tapped point is that much nearer it.
        const QPointF centre(0.5, 0.5);
        device_->setPointOfInterest(centre + (point - centre) / digitalZoom_);  // unsupported: skipped silently
    });
}

// ---- Camera switch --------------------------------------------------------------------------------

void CameraCaptureService::switchCamera() {
    onSession([this] { switchCameraNow(); });
}

void CameraCaptureService::endSwitch() {
    isSwitchingCamera_ = false;
    isWaitingForSwitchedCameraFrame_ = false;
    if (callbacks_.onSwitchingChange) callbacks_.onSwitchingChange(false);
}

void CameraCaptureService::switchCameraNow() {
    if (!isConfigured_ || !device_ || !activeCamera_) {
        endSwitch();
        return;
    }
    if (isSwitchingCamera_) return;
    // The camera on the other side; cameras without a known side are cycled through.
    const QList<CameraDescription> cameras = device_->cameras();
    const CameraPosition wanted = activePosition_ == CameraPosition::back ? CameraPosition::front : CameraPosition::back;
    std::optional<CameraDescription> target;
    for (const CameraDescription& camera : cameras)
        if (!target && camera.position == wanted && camera.id != activeCamera_->id) target = camera;
    if (!target) {
        const qsizetype at = std::find_if(cameras.begin(), cameras.end(), [&](const CameraDescription& c) { return c.id == activeCamera_->id; }) - cameras.begin();
        for (qsizetype step = 1; step < cameras.size() && !target; ++step) {
            const CameraDescription& camera = cameras[(at + step) % cameras.size()];
            if (camera.id != activeCamera_->id) target = camera;
        }
    }
    if (!target) {
        endSwitch();
        return;
    }
    isSwitchingCamera_ = true;
    isWaitingForSwitchedCameraFrame_ = false;
    if (callbacks_.onSwitchingChange) callbacks_.onSwitchingChange(true);

    const CameraDescription previous = *activeCamera_;
    const bool wasRunning = device_->isRunning();
    if (!openCamera(*target)) {
        if (openCamera(previous) && wasRunning) device_->start();
        endSwitch();
        return;
    }
    if (wasRunning) device_->start();
    configurePhotoOutput();
    isWaitingForSwitchedCameraFrame_ = true;
    videoQueue_.submit([this] {
        lastPreviewFrameTime_.reset();
        lastPreviewSnapshotFrameTime_.reset();
    });
    const int switchID = ++switchGeneration_;
    if (callbacks_.onCameraPositionChange) callbacks_.onCameraPositionChange(activePosition_);
    setZoomNow(1.0, true);
    // Ends the switch even when no frame comes; a later switch is not ended by this one's timer.
    after(switchEndMs, [this, switchID] {
        if (switchID == switchGeneration_ && isSwitchingCamera_) endSwitch();
    });
}

void CameraCaptureService::frameProcessed(int generation) {
    if (isWaitingForSwitchedCameraFrame_ && generation == inputGeneration_.load()) endSwitch();
}

// ---- Captures --------------------------------------------------------------------------------------

void CameraCaptureService::capturePhoto(QUuid captureID, DeviceFlashMode flash) {
    onSession([this, captureID, flash] {
        const qint64 deadline = clock_->nowMs() + (flash == DeviceFlashMode::on ? flashCaptureDeadlineMs : captureDeadlineMs);
        attemptCapture(captureID, flash, deadline);
    });
}

void CameraCaptureService::attemptCapture(QUuid id, DeviceFlashMode flash, qint64 deadline) {
    const auto fail = [this, id] {
        if (callbacks_.onPhotoCapture) callbacks_.onPhotoCapture(id, QImage());
    };
    if (!isConfigured_ || isSwitchingCamera_ || !device_) return fail();
    const bool beforeDeadline = clock_->nowMs() < deadline;
    if (!device_->isReadyForCapture()) {
        if (!beforeDeadline) return fail();
        after(readinessRetryMs, [this, id, flash, deadline] { attemptCapture(id, flash, deadline); });
        return;
    }
    if (flash == DeviceFlashMode::on && activePosition_ == CameraPosition::back && device_->hasFlash() && !device_->isFlashReady()) {
        if (!beforeDeadline) return fail();
        after(flashRetryMs, [this, id, flash, deadline] { attemptCapture(id, flash, deadline); });
        return;
    }
    // The front camera never fires a flash; a mode the camera does not have is taken as off
    // (desktop cameras have no flash, and "auto" is the default).
    DeviceFlashMode effective = activePosition_ == CameraPosition::front ? DeviceFlashMode::off : flash;
    if (!device_->isFlashModeSupported(effective)) effective = DeviceFlashMode::off;
    const int request = device_->capture(effective);
    if (request < 0) return fail();
    captureIDsByRequest_.insert(request, id);
    digitalZoomByRequest_.insert(request, digitalZoom_);
    reportReadiness(device_->isReadyForCapture());
}

void CameraCaptureService::photoFailed(int request) {
    digitalZoomByRequest_.remove(request);
    const QUuid id = captureIDsByRequest_.take(request);
    if (!id.isNull() && callbacks_.onPhotoCapture) callbacks_.onPhotoCapture(id, QImage());
}

}  // namespace tessivo
