#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The camera as the capture service sees it: discovery, one open camera, its still-photo output
// (resolutions, flash, readiness, captures) and its frames. Two implementations exist: the Qt
// Multimedia device (QCamera) and the file camera that plays a photo or a video file as a camera.
//
// Threads: a device is created, used and destroyed on the service's session thread; it calls its
// handlers on that thread, except the frame handler, which may be called on any thread.
#include "app/usage_events.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QVideoFrame>
#include <functional>

namespace tessivo {

// Flash modes with the values the service passes around: off 0, on 1, auto 2.
enum class DeviceFlashMode { off = 0, on = 1, automatic = 2 };

// One frame of the camera. Either `image` is set (file camera) or `video` (Qt Multimedia, turned
// into an image on the preview queue, where the work belongs).
struct CameraFrame {
    QImage image;
    QVideoFrame video;
    double timeMs = 0;    // presentation time; rises, but restarts at zero when the camera restarts
    int generation = 0;   // which opened camera delivered it (stamped by the service)
};

// What a capture delivers: the encoded file when the device has one, else a bitmap.
struct CapturedPhoto {
    QByteArray fileData;
    QImage image;
};

struct CameraDescription {
    QString id;
    CameraPosition position = CameraPosition::back;
};

class CaptureDevice {
public:
    struct Handlers {
        std::function<void(bool ready)> readinessChanged;
        std::function<void(int request)> exposed;               // the shutter moment
        std::function<void(int request, CapturedPhoto)> captured;
        std::function<void(int request)> captureFailed;
        std::function<void(CameraFrame)> frame;                 // any thread
        std::function<void()> failed;                           // the open camera stopped working
    };

    virtual ~CaptureDevice() = default;
    void setHandlers(Handlers handlers) { handlers_ = std::move(handlers); }

    // Cameras in discovery order; the first is the system default.
    virtual QList<CameraDescription> cameras() const = 0;
    // Makes that camera the input (closing any other); false when it cannot be used.
    virtual bool open(const QString& id) = 0;
    virtual bool start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

    // Still sizes the open camera offers; the chosen one is set with setPhotoResolution.
    virtual QList<QSize> photoResolutions() const = 0;
    virtual void setPhotoResolution(const QSize& size) = 0;

    virtual double minimumZoom() const { return 1; }
    virtual double maximumZoom() const { return 1; }
    virtual double zoom() const { return 1; }
    virtual void setZoom(double factor) {}
    // Zoom factors at which a multi-lens camera switches lenses (none on desktops).
    virtual QList<double> switchOverZoomFactors() const { return {}; }

    // Focus and exposure at a point of 0…1 sensor coordinates; false when not supported.
    virtual bool setPointOfInterest(const QPointF& point) { return false; }

    virtual bool isFlashModeSupported(DeviceFlashMode mode) const { return mode == DeviceFlashMode::off; }
    virtual bool hasFlash() const { return false; }
    // The flash can fire right now (a flash that is charging cannot).
    virtual bool isFlashReady() const { return true; }

    virtual bool isReadyForCapture() const = 0;
    // Starts a capture; its request number, or -1 when the device refuses at once.
    virtual int capture(DeviceFlashMode flash) = 0;

    // True for sensors that deliver landscape frames of a portrait scene (phones).
    virtual bool deliversRotatedFrames() const { return false; }

protected:
    Handlers handlers_;
};

}  // namespace tessivo
