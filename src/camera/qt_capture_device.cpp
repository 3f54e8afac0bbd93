// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt Multimedia camera behind the capture service.
#include "qt_capture_device.h"

#include "core/log.h"

#include <QCameraDevice>
#include <QMediaDevices>

namespace tessivo {

namespace {
// Off, and any value not matched, maps to FlashOff.
QCamera::FlashMode qtFlash(DeviceFlashMode mode) {
    switch (mode) {
    case DeviceFlashMode::on: return QCamera::FlashOn;
    case DeviceFlashMode::automatic: return QCamera::FlashAuto;
    case DeviceFlashMode::off: break;
    }
    return QCamera::FlashOff;
}
}  // namespace

QtCaptureDevice::QtCaptureDevice(std::shared_ptr<CameraClock> clock)
    : clock_(clock ? std::move(clock) : CameraClock::system()) {
    // The session is wired once here, so captures and frames flow as soon as open() gives it a
    // camera. Each forwarded signal checks that its handler is set.
    session_.setImageCapture(&imageCapture_);
    session_.setVideoSink(&sink_);
    connect(&imageCapture_, &QImageCapture::readyForCaptureChanged, this, [this](bool ready) {
        if (handlers_.readinessChanged) handlers_.readinessChanged(ready);
    });
    connect(&imageCapture_, &QImageCapture::imageExposed, this, [this](int id) {
        if (handlers_.exposed) handlers_.exposed(id);
    });
    connect(&imageCapture_, &QImageCapture::imageCaptured, this, [this](int id, const QImage& image) {
        if (handlers_.captured) handlers_.captured(id, CapturedPhoto{{}, image});
    });
    connect(&imageCapture_, &QImageCapture::errorOccurred, this, [this](int id, QImageCapture::Error, const QString& message) {
        qCWarning(pipelineLog).noquote() << "camera: capture" << id << "failed:" << message;
        // Errors with a negative id are not tied to any capture, so they are only logged.
        if (id >= 0 && handlers_.captureFailed) handlers_.captureFailed(id);
    });
    // Frames arrive on the multimedia backend's thread; the service keeps only the newest.
    connect(
        &sink_, &QVideoSink::videoFrameChanged, this,
        [this](const QVideoFrame& frame) {
            // DirectConnection runs this on the thread that delivers the frame, so the frame
            // handler must cope with being called there. Without a start time, the frame is
            // stamped with the clock's current time, not the time since start.
            if (!frame.isValid() || !handlers_.frame) return;
            const double timeMs = frame.startTime() >= 0 ? frame.startTime() / 1000.0 : double(clock_->nowMs());
            handlers_.frame(CameraFrame{{}, frame, timeMs, 0});
        },
        Qt::DirectConnection);
}

QtCaptureDevice::~QtCaptureDevice() {
    // The camera is detached from the session before it is freed, so the session never holds a
    // destroyed QCamera.
    session_.setCamera(nullptr);
    camera_.reset();
}

QList<CameraDescription> QtCaptureDevice::cameras() const {
    QList<CameraDescription> list;
    const QCameraDevice fallback = QMediaDevices::defaultVideoInput();
    for (const QCameraDevice& device : QMediaDevices::videoInputs()) {
        // Example: with two cameras that report no position, the system default counts as back and
        // the other as front. The default device is always listed first.
        CameraPosition position = device.position() == QCameraDevice::FrontFace ? CameraPosition::front
                                  : device.position() == QCameraDevice::BackFace ? CameraPosition::back
                                  : device == fallback                          ? CameraPosition::back
                                                                                 : CameraPosition::front;
        CameraDescription description{QString::fromUtf8(device.id()), position};
        if (device == fallback)
            list.prepend(description);
        else
            list.append(description);
    }
    return list;
}

bool QtCaptureDevice::open(const QString& id) {
    for (const QCameraDevice& device : QMediaDevices::videoInputs()) {
        if (QString::fromUtf8(device.id()) != id) continue;
        // The session's camera is cleared before camera_ is replaced, because the assignment
        // destroys the previous QCamera. An unknown id returns false and leaves the current camera
        // untouched; this opens the camera but does not start it.
        session_.setCamera(nullptr);
        camera_ = std::make_unique<QCamera>(device);
        connect(camera_.get(), &QCamera::errorOccurred, this, [this](QCamera::Error error, const QString& message) {
            // Reports of NoError are ignored; every other error is logged and reported as a camera
            // failure.
            if (error == QCamera::NoError) return;
            // Open and busy errors: the camera cannot be used (there is no permission API here).
            qCWarning(pipelineLog).noquote() << "camera:" << message;
            if (handlers_.failed) handlers_.failed();
        });
        session_.setCamera(camera_.get());
        return true;
    }
    return false;
}

bool QtCaptureDevice::start() {
    if (!camera_) return false;
    camera_->start();
    // Success is judged by the error state right after start(); failures that come later arrive
    // through errorOccurred.
    return camera_->error() == QCamera::NoError;
}

void QtCaptureDevice::stop() {
    if (camera_) camera_->stop();
}

bool QtCaptureDevice::isRunning() const { return camera_ && camera_->isActive(); }

QList<QSize> QtCaptureDevice::photoResolutions() const {
    if (!camera_) return {};
    QList<QSize> sizes = camera_->cameraDevice().photoResolutions();
    // When the device lists no photo resolutions, the distinct resolutions of its video formats
    // are offered instead, in format order.
    if (sizes.isEmpty()) {
        for (const QCameraFormat& format : camera_->cameraDevice().videoFormats())
            if (!sizes.contains(format.resolution())) sizes.append(format.resolution());
    }
    return sizes;
}

void QtCaptureDevice::setPhotoResolution(const QSize& size) { imageCapture_.setResolution(size); }

// Zoom bounds are never below 1, and they are 1 when no camera is open.
double QtCaptureDevice::minimumZoom() const { return camera_ ? std::max(1.0f, camera_->minimumZoomFactor()) : 1.0; }
double QtCaptureDevice::maximumZoom() const { return camera_ ? std::max(1.0f, camera_->maximumZoomFactor()) : 1.0; }
double QtCaptureDevice::zoom() const { return camera_ ? camera_->zoomFactor() : 1.0; }
void QtCaptureDevice::setZoom(double factor) {
    if (camera_) camera_->setZoomFactor(float(factor));
}

bool QtCaptureDevice::setPointOfInterest(const QPointF& point) {
    // Needs the CustomFocusPoint feature. Auto focus is switched on when it is supported.
    if (!camera_ || !(camera_->supportedFeatures() & QCamera::Feature::CustomFocusPoint)) return false;
    camera_->setCustomFocusPoint(point);
    if (camera_->isFocusModeSupported(QCamera::FocusModeAuto))
        camera_->setFocusMode(QCamera::FocusModeAuto);
    return true;
}

bool QtCaptureDevice::isFlashModeSupported(DeviceFlashMode mode) const {
    // Off is always supported; any other mode needs an open camera that supports it.
    return mode == DeviceFlashMode::off || (camera_ && camera_->isFlashModeSupported(qtFlash(mode)));
}

bool QtCaptureDevice::hasFlash() const { return camera_ && camera_->isFlashModeSupported(QCamera::FlashOn); }
// With no camera open, the flash counts as ready, so it never holds up a capture.
bool QtCaptureDevice::isFlashReady() const { return !camera_ || camera_->isFlashReady(); }
bool QtCaptureDevice::isReadyForCapture() const { return imageCapture_.isReadyForCapture(); }

int QtCaptureDevice::capture(DeviceFlashMode flash) {
    if (!camera_) return -1;
    // The flash mode is set only when supported; otherwise the previous mode stays. The returned
    // id comes from QImageCapture.
    if (camera_->isFlashModeSupported(qtFlash(flash))) camera_->setFlashMode(qtFlash(flash));
    return imageCapture_.capture();
}

}  // namespace tessivo
