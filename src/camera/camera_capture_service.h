#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// CameraCaptureService: the capture session behind the camera screen. It opens a camera once,
// starts and stops it, turns frames into the live preview (the selected film filter, at most 24
// times a second, at most 1440 px) and into low-resolution snapshots (every 0.18 s, at most
// 720 px), maps the user's zoom to the device, focuses at a tapped point, switches cameras and takes
// photos identified by the caller's UUIDs. Zoom the device cannot give (a webcam has none) is
// digital: previews, snapshots and photos are the frame's centre cut to 1 / that factor, so the
// viewport shows what a capture keeps. It reports only through callbacks; CameraController
// moves them to the main thread.
//
// Three queues: the session queue is a QThread with its own event loop (Qt Multimedia objects need
// one) and owns the device, the configuration, zoom, focus, switching and captures; the preview
// queue processes frames; the photo queue decodes captured photos. Every operation returns at
// once. Callbacks are called on the queue where the event happened.
#include "camera_clock.h"
#include "capture_device.h"
#include "core/tasks.h"
#include "document/enums.h"

#include <QHash>
#include <QImage>
#include <QThread>
#include <QUuid>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace tessivo {

using CaptureDeviceFactory = std::function<std::unique_ptr<CaptureDevice>()>;

class CameraCaptureService {
public:
    struct Callbacks {
        std::function<void(bool isReady, bool isUnavailable)> onStateChange;
        std::function<void(CameraPosition)> onCameraPositionChange;
        // How many cameras the device offers, reported when the camera starts.
        std::function<void(int)> onCameraCountChange;
        // Whether the open camera has a flash of its own, reported whenever a camera is opened.
        std::function<void(bool)> onFlashAvailabilityChange;
        std::function<void(double displayZoom)> onZoomChange;
        std::function<void(bool)> onSwitchingChange;
        std::function<void(bool)> onCaptureReadinessChange;
        std::function<void(QUuid, QImage)> onPhotoCapture;   // null image: the capture failed
        std::function<void(QUuid)> onPhotoDidCapture;        // the shutter moment
        std::function<void(QImage)> onFilteredPreview;       // null: hide the filtered preview
        std::function<void(QImage)> onPreviewSnapshot;
        // The same snapshot before the filter (the filter tray's thumbnails start from it).
        std::function<void(QImage)> onUnfilteredSnapshot;
        // The unfiltered live picture (the camera layer under the filtered preview).
        std::function<void(QImage)> onLiveFrame;
    };

    static constexpr qint64 snapshotIntervalMs = 180;
    static constexpr double filteredPreviewIntervalMs = 1000.0 / 24;
    static constexpr int snapshotLongestSide = 720;
    static constexpr int previewLongestSide = 1440;
    static constexpr qint64 captureDeadlineMs = 12000;
    static constexpr qint64 flashCaptureDeadlineMs = 20000;
    static constexpr qint64 readinessRetryMs = 80;
    static constexpr qint64 flashRetryMs = 150;
    static constexpr qint64 switchEndMs = 800;
    static constexpr qint64 maxPhotoPixels = 12'000'000;
    // The highest zoom is at least this; what the device's own zoom does not reach is digital.
    static constexpr double digitalZoomLimit = 4.0;

    // The device is made on the session thread by `makeDevice`. Callbacks must be set before the
    // first operation.
    CameraCaptureService(CaptureDeviceFactory makeDevice, std::shared_ptr<CameraClock> clock = {});
    ~CameraCaptureService();
    CameraCaptureService(const CameraCaptureService&) = delete;
    CameraCaptureService& operator=(const CameraCaptureService&) = delete;

    void setCallbacks(Callbacks callbacks) { callbacks_ = std::move(callbacks); }
    const std::shared_ptr<CameraClock>& clock() const { return clock_; }

    void configureAndStart();
    void stop();
    void setFilter(PhotoFilter filter);
    void setPreviewProcessingEnabled(bool enabled);
    void capturePhoto(QUuid captureID, DeviceFlashMode flash);
    void focus(double x, double y);
    void beginZoomGesture();
    void changeZoomGesture(double pinchScale);
    void endZoomGesture();
    void setZoom(double displayFactor);
    void switchCamera();

    // Blocks until every queue has run what was handed to it, including what those jobs handed on
    // (tests and shutdown).
    void waitForIdle();

    // The still size for a list of offered sizes: the largest area not above 12 MP (the first of
    // equal areas), else the smallest area; none for an empty list.
    static std::optional<QSize> chooseStillSize(const QList<QSize>& sizes);
    // A frame or photo as it is shown and kept: a quarter turn clockwise for landscape frames of a
    // device that delivers rotated sensor frames, a left-right flip when mirrored.
    static QImage uprightFrame(const QImage& image, bool rotatedSensor, bool mirrored);
    // Whether a frame at `timeMs` is due after the last one taken: none yet, the interval has
    // passed, or the time went back (a restarted camera or a looping video begins at zero again,
    // and previews must not stop); a due frame becomes the last one.
    static bool isFrameDue(std::optional<double>& last, double timeMs, double intervalMs);
    // The images one frame gives: the shown picture (filtered unless the filter is none) at most
    // 1440 px when a preview is due, the snapshot at most 720 px when one is due, and the
    // snapshot before the filter.
    struct PreviewImages {
        QImage shown;
        QImage snapshot;
        QImage unfilteredSnapshot;
    };
    static PreviewImages renderPreviewFrame(const QImage& frame, PhotoFilter filter, bool previewDue, bool snapshotDue,
                                            bool rotatedSensor, bool mirrored);
    // The centre of `image` cut to 1 / `zoom` of its width and height (the image itself at 1 or below).
    static QImage centreCrop(const QImage& image, double zoom);
    // The tapped point (0…1 in the shown picture) in the device's point-of-interest space.
    static QPointF pointOfInterest(QPointF shownPoint, bool rotatedSensor, bool mirrored);

private:
    // Session queue.
    void onSession(std::function<void()> job);
    void after(qint64 delayMs, std::function<void()> job);
    void configureAndStartNow();
    void makeDeviceIfNeeded();  // on the session thread
    bool openCamera(const CameraDescription& camera);
    void configurePhotoOutput();
    double displayBase() const;
    double maxDeviceZoom() const;
    double maxTotalZoom() const;
    double currentDisplayFactor() const;
    void setZoomNow(double displayFactor, bool forceReport);
    void switchCameraNow();
    void endSwitch();
    void attemptCapture(QUuid id, DeviceFlashMode flash, qint64 deadline);
    void photoCaptured(int request, CapturedPhoto photo);
    void photoFailed(int request);
    void frameProcessed(int generation);
    void reportState(bool ready, bool unavailable);
    void reportReadiness(bool ready);

    // Preview queue.
    void frameArrived(CameraFrame frame);
    void processNewestFrame();
    void processFrame(const CameraFrame& frame);

    CaptureDeviceFactory makeDevice_;
    bool deviceMade_ = false;  // on the session thread: the factory runs at most once
    std::shared_ptr<CameraClock> clock_;
    Callbacks callbacks_;
    QThread sessionThread_;
    QObject* sessionContext_ = nullptr;
    SerialExecutor videoQueue_{QStringLiteral("tessivo.camera.preview-video")};
    SerialExecutor photoProcessingQueue_{QStringLiteral("tessivo.camera.photo-processing")};

    // Session queue state.
    std::unique_ptr<CaptureDevice> device_;
    std::optional<CameraDescription> activeCamera_;
    CameraPosition activePosition_ = CameraPosition::back;
    std::optional<QSize> maxPhotoDimensions_;
    double zoomGestureStartFactor_ = 1.0;
    bool isSwitchingCamera_ = false;
    bool isWaitingForSwitchedCameraFrame_ = false;
    int switchGeneration_ = 0;
    bool isConfigured_ = false;
    std::optional<qint64> lastZoomUIUpdateTime_;
    QHash<int, QUuid> captureIDsByRequest_;
    // The digital zoom each capture was requested at: its photo is cut the same way.
    QHash<int, double> digitalZoomByRequest_;

    // Read by the preview queue, written by the session queue.
    std::atomic_int inputGeneration_{0};
    std::atomic_bool activeIsFront_{false};
    std::atomic_bool rotatedSensor_{false};
    // The zoom beyond the device's own (1: none), applied to every frame and photo.
    std::atomic<double> digitalZoom_{1.0};

    // Preview queue state.
    PhotoFilter currentFilter_ = PhotoFilter::none;
    bool isPreviewProcessingEnabled_ = true;
    std::optional<double> lastPreviewFrameTime_;
    std::optional<double> lastPreviewSnapshotFrameTime_;
    std::optional<double> lastLiveFrameTime_;

    // The newest frame not yet processed (late frames are replaced, never queued).
    std::mutex frameMutex_;
    std::optional<CameraFrame> newestFrame_;
    bool frameJobQueued_ = false;
};

}  // namespace tessivo
