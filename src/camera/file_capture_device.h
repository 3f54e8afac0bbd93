#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The file camera: a still photo or a video file played as a camera (`--camera-source FILE`), for
// machines without a camera and for the tests. A photo goes through the photo decoder and its
// limits; its frames come on the camera clock with rising times (a restart begins at zero again),
// and a capture answers with the full-size photo, after reporting the shutter moment. A video
// plays in a loop through Qt Multimedia; its frame times are re-stamped so that they keep rising
// across loops, and a capture answers with the newest frame.
//
// Tests steer it through a FileCameraControl: no device, never ready, failing captures, a flash
// that is not ready, and they read what the service asked of it.
#include "camera_clock.h"
#include "capture_device.h"

#include <QObject>
#include <QPointer>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

class QMediaPlayer;
class QVideoSink;

namespace tessivo {

struct FileCameraOptions {
    QString path;                       // photo or video file; ignored when `image` is set
    QImage image;                       // a photo given in memory (tests)
    std::shared_ptr<CameraClock> clock; // the system clock when none
    int cameraCount = 1;                // 2 adds a front camera showing the same picture
    double frameIntervalMs = 1000.0 / 30;
    int frameLongestSide = 1920;        // frames are the photo scaled to a video size
    QList<QSize> photoResolutions;      // still sizes offered; the photo's own size when empty
    double minimumZoom = 1;
    double maximumZoom = 1;
    QList<double> switchOverZoomFactors;
    bool hasFlash = false;              // flash on and auto supported
    bool pointOfInterest = false;       // focus point supported
    bool rotatedFrames = false;         // frames are landscape sensor frames of a portrait scene
};

// Faults switched on and off while the camera runs, and a record of what it was asked to do.
class FileCameraControl {
public:
    std::atomic_bool noDevice{false};
    std::atomic_bool neverReady{false};
    std::atomic_bool failCaptures{false};
    std::atomic_bool flashNotReady{false};
    std::atomic_bool silentCaptures{false};  // captures are taken but never answered
    // Captures are taken and their answers held back; each frame then gives up to
    // `heldAnswersToGive` of them, oldest first (a late answer, as a slow camera gives one).
    std::atomic_bool holdCaptures{false};
    std::atomic_int heldAnswersToGive{0};

    struct Record {
        std::optional<QPointF> pointOfInterest;
        std::optional<DeviceFlashMode> lastCaptureFlash;
        QSize photoResolution;
        double zoom = 1;
        QString openCamera;
        int captures = 0;
        int starts = 0;
    };
    Record record() const {
        std::lock_guard lock(mutex);
        return record_;
    }
    template <typename Fn> void update(Fn&& fn) {
        std::lock_guard lock(mutex);
        fn(record_);
    }

private:
    mutable std::mutex mutex;
    Record record_;
};

class FileCaptureDevice : public QObject, public CaptureDevice {
    Q_OBJECT
public:
    FileCaptureDevice(FileCameraOptions options, std::shared_ptr<FileCameraControl> control = {});
    ~FileCaptureDevice() override;

    // The reason the source cannot be played, empty when it can (after the first open()).
    QString sourceError() const { return sourceError_; }

    QList<CameraDescription> cameras() const override;
    bool open(const QString& id) override;
    bool start() override;
    void stop() override;
    bool isRunning() const override { return running_; }
    QList<QSize> photoResolutions() const override;
    void setPhotoResolution(const QSize& size) override;
    double minimumZoom() const override { return options_.minimumZoom; }
    double maximumZoom() const override { return options_.maximumZoom; }
    double zoom() const override { return zoom_; }
    void setZoom(double factor) override;
    QList<double> switchOverZoomFactors() const override { return options_.switchOverZoomFactors; }
    bool setPointOfInterest(const QPointF& point) override;
    bool isFlashModeSupported(DeviceFlashMode mode) const override;
    bool hasFlash() const override { return options_.hasFlash; }
    bool isFlashReady() const override { return !control_->flashNotReady; }
    bool isReadyForCapture() const override;
    int capture(DeviceFlashMode flash) override;
    bool deliversRotatedFrames() const override { return options_.rotatedFrames; }

private:
    bool loadSource();
    void tick(int run);
    void reportReadiness();
    void startVideo();
    void answerCapture(int request, QSize chosen);
    void giveHeldAnswers();

    FileCameraOptions options_;
    std::shared_ptr<FileCameraControl> control_;
    std::shared_ptr<CameraClock> clock_;
    bool loaded_ = false;
    QString sourceError_;
    QByteArray fileData_;      // the photo file, decoded again at full size for each capture
    QImage photo_;             // the upright photo at full size; dropped when the file is kept
    QSize photoSize_;
    QImage frame_;             // the photo at video size
    bool isVideo_ = false;
    QMediaPlayer* player_ = nullptr;
    QVideoSink* sink_ = nullptr;
    QVideoFrame lastVideoFrame_;
    double videoLoopOffsetMs_ = 0;
    double lastVideoSourceMs_ = -1;
    QString openId_;
    bool running_ = false;
    int run_ = 0;              // each start is a new run; ticks of older runs stop
    qint64 runStartedAt_ = 0;
    std::optional<bool> reportedReady_;
    double zoom_ = 1;
    int nextRequest_ = 1;
    QList<std::pair<int, QSize>> heldCaptures_;  // requests whose answers are held, oldest first
};

}  // namespace tessivo
