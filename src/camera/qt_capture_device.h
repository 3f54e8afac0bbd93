#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The real camera through Qt Multimedia: QMediaCaptureSession with a QCamera, a QImageCapture for
// stills and a QVideoSink for frames. Discovery is QMediaDevices::videoInputs(); cameras that
// report no position (V4L2) count as the back camera when they are the system default and as the
// front camera otherwise, so switching moves between the cameras there are.
#include "camera_clock.h"
#include "capture_device.h"

#include <QCamera>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QObject>
#include <QVideoSink>
#include <memory>

namespace tessivo {

class QtCaptureDevice : public QObject, public CaptureDevice {
    Q_OBJECT
public:
    explicit QtCaptureDevice(std::shared_ptr<CameraClock> clock = {});
    ~QtCaptureDevice() override;

    QList<CameraDescription> cameras() const override;
    bool open(const QString& id) override;
    bool start() override;
    void stop() override;
    bool isRunning() const override;
    QList<QSize> photoResolutions() const override;
    void setPhotoResolution(const QSize& size) override;
    double minimumZoom() const override;
    double maximumZoom() const override;
    double zoom() const override;
    void setZoom(double factor) override;
    bool setPointOfInterest(const QPointF& point) override;
    bool isFlashModeSupported(DeviceFlashMode mode) const override;
    bool hasFlash() const override;
    bool isFlashReady() const override;
    bool isReadyForCapture() const override;
    int capture(DeviceFlashMode flash) override;

private:
    std::shared_ptr<CameraClock> clock_;
    QMediaCaptureSession session_;
    std::unique_ptr<QCamera> camera_;
    QImageCapture imageCapture_;
    QVideoSink sink_;
};

}  // namespace tessivo
