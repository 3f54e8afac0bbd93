// SPDX-License-Identifier: GPL-3.0-or-later
// The file camera: a photo or a video file played as a camera.
#include "file_capture_device.h"

#include "core/log.h"
#include "core/stored_files.h"
#include "render/composition/image_composer.h"
#include "render/io/photo_decoding.h"

#include <QMediaPlayer>
#include <QMimeDatabase>
#include <QUrl>
#include <QVideoSink>

namespace tessivo {

// The control is shared so a test can keep its own handle and switch faults while the camera runs;
// when none is given a private one is made, so every control_-> use below can dereference without
// a null check. The clock falls back to the system clock the same way.
FileCaptureDevice::FileCaptureDevice(FileCameraOptions options, std::shared_ptr<FileCameraControl> control)
    : options_(std::move(options)),
      control_(control ? std::move(control) : std::make_shared<FileCameraControl>()),
      clock_(options_.clock ? options_.clock : CameraClock::system()) {}

// Stopping pauses a playing video and, if the camera had reported itself ready, reports it as not
// ready before the object goes.
FileCaptureDevice::~FileCaptureDevice() { stop(); }

// The source is examined only once: later calls return the first result, so a source that failed
// stays failed and sourceError_ keeps the reason.
bool FileCaptureDevice::loadSource() {
    if (loaded_) return sourceError_.isEmpty();
    loaded_ = true;
    // An image given in memory takes priority over the path and skips every file check; it is kept
    // at full size, because there are no file bytes to decode again.
    if (!options_.image.isNull()) {
        photo_ = ImageComposer::normalizedOrientation(options_.image);
    } else {
        // Looked at before anything opens it: a FIFO or device is never read (nor sniffed for its type).
        const QString problem = options_.path.isEmpty() ? QString() : userFileProblem(options_.path);
        // The checks run in order: a missing path, a file that cannot be used, a video (recognised
        // by its MIME type and left for Qt Multimedia to open on start), then a read under the
        // decoder's size limit.
        if (options_.path.isEmpty()) {
            sourceError_ = QStringLiteral("no camera source file was given");
        } else if (!problem.isEmpty()) {
            sourceError_ = QStringLiteral("the camera source file cannot be used: %1: %2").arg(options_.path, problem);
        } else if (QMimeDatabase().mimeTypeForFile(options_.path).name().startsWith(QLatin1String("video/"))) {
            isVideo_ = true;
        } else if (StoredFileRead file = readUserFile(options_.path, DecodeLimits{}.maxFileBytes); !file.ok()) {
            sourceError_ = QStringLiteral("the camera source file cannot be read: %1: %2").arg(options_.path, file.reason);
        } else {
            fileData_ = std::move(file.bytes);
            DecodeResult decoded = decodePhoto(fileData_);
            if (decoded.ok()) {
                photo_ = decoded.image;
            } else {
                // The bytes are dropped on a failed decode, so a later capture never falls back to
                // a file that cannot be decoded.
                fileData_.clear();
                sourceError_ = QStringLiteral("the camera source %1 is neither a photo nor a video (%2)").arg(options_.path, decoded.error);
            }
        }
    }
    if (!photo_.isNull()) {
        // The preview frame is made once from the full photo; photoSize_ keeps the full size so
        // that photoResolutions() and capture can still compare against it after photo_ is
        // dropped.
        frame_ = ImageComposer::downscaled(options_.frameLongestSide, photo_);
        photoSize_ = photo_.size();
        // Captures decode the file again, so the full-size pixels need not stay in memory.
        if (!fileData_.isEmpty()) photo_ = QImage();
    }
    if (!sourceError_.isEmpty()) qCWarning(pipelineLog).noquote() << "file camera:" << sourceError_;
    return sourceError_.isEmpty();
}

// Ids are fixed strings, and a second, front camera is listed only when cameraCount is above 1;
// both show the same picture. With noDevice the list is empty, so open() also fails.
QList<CameraDescription> FileCaptureDevice::cameras() const {
    if (control_->noDevice) return {};
    QList<CameraDescription> list{{QStringLiteral("file:back"), CameraPosition::back}};
    if (options_.cameraCount > 1) list.append({QStringLiteral("file:front"), CameraPosition::front});
    return list;
}

// The id must be one that cameras() lists. Reopening while running stops and restarts, so the new
// camera begins a fresh run whose frame times start again from zero.
bool FileCaptureDevice::open(const QString& id) {
    if (control_->noDevice || !loadSource()) return false;
    bool known = false;
    for (const CameraDescription& camera : cameras()) known = known || camera.id == id;
    if (!known) return false;
    const bool wasRunning = running_;
    if (wasRunning) stop();
    openId_ = id;
    control_->update([&](FileCameraControl::Record& r) { r.openCamera = id; });
    if (wasRunning) start();
    return true;
}

// Needs a successful open(); calling again while running changes nothing. Each start bumps run_
// and resets runStartedAt_, and for a photo the first tick is scheduled at zero delay, carrying
// this run's number.
bool FileCaptureDevice::start() {
    if (openId_.isEmpty()) return false;
    if (running_) return true;
    running_ = true;
    control_->update([](FileCameraControl::Record& r) { ++r.starts; });
    ++run_;
    runStartedAt_ = clock_->nowMs();
    if (isVideo_) {
        startVideo();
    } else {
        const int run = run_;
        clock_->schedule(this, 0, [this, run] { tick(run); });
    }
    reportReadiness();
    return true;
}

// The player and sink are made on the first start and reused afterwards, since stop() only pauses.
// The loop offsets are reset on each start.
void FileCaptureDevice::startVideo() {
    if (!player_) {
        player_ = new QMediaPlayer(this);
        sink_ = new QVideoSink(this);
        player_->setVideoSink(sink_);
        player_->setLoops(QMediaPlayer::Infinite);
        player_->setSource(QUrl::fromLocalFile(options_.path));
        connect(player_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString& message) {
            qCWarning(pipelineLog).noquote() << "file camera: the video cannot be played:" << message;
            // A playback error is passed on to the service as a camera failure.
            if (handlers_.failed) handlers_.failed();
        });
        connect(sink_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
            // Frames that still arrive after stop() are ignored.
            if (!running_ || !frame.isValid()) return;
            // Frame times restart with each loop; keep them rising across loops.
            const double sourceMs = frame.startTime() >= 0 ? frame.startTime() / 1000.0 : double(clock_->nowMs() - runStartedAt_);
            // Example: with a 33.3 ms interval and a 5000 ms clip, the last frame is 4966.7; the
            // next frame at 0 adds 4966.7 + 33.3 = 5000 to the offset, so it is stamped 5000.
            if (sourceMs < lastVideoSourceMs_) videoLoopOffsetMs_ += lastVideoSourceMs_ + options_.frameIntervalMs;
            lastVideoSourceMs_ = sourceMs;
            // The newest frame is kept because a video capture answers with it.
            lastVideoFrame_ = frame;
            if (handlers_.frame) handlers_.frame(CameraFrame{{}, frame, videoLoopOffsetMs_ + sourceMs, 0});
        });
    }
    videoLoopOffsetMs_ = 0;
    lastVideoSourceMs_ = -1;
    player_->play();
}

// Bumping run_ makes any tick already scheduled see a different run and stop its chain.
void FileCaptureDevice::stop() {
    if (!running_) return;
    running_ = false;
    ++run_;
    if (player_) player_->pause();
    reportReadiness();
}

// Each tick reports readiness, which picks up neverReady switched in the meantime, releases held
// answers, sends the frame and reschedules itself. The interval is rounded: 33.33 + 0.5 gives 33
// ms.
void FileCaptureDevice::tick(int run) {
    if (run != run_ || !running_) return;
    reportReadiness();
    giveHeldAnswers();
    if (handlers_.frame) handlers_.frame(CameraFrame{frame_, {}, double(clock_->nowMs() - runStartedAt_), 0});
    clock_->schedule(this, qint64(options_.frameIntervalMs + 0.5), [this, run] { tick(run); });
}

// reportedReady_ starts empty, so the first report always goes out; after that, only changes do.
void FileCaptureDevice::reportReadiness() {
    const bool ready = isReadyForCapture();
    if (reportedReady_ == ready) return;
    reportedReady_ = ready;
    if (handlers_.readinessChanged) handlers_.readinessChanged(ready);
}

// An explicit list wins; otherwise the photo's own size. A video has no photoSize_, so it offers
// none.
QList<QSize> FileCaptureDevice::photoResolutions() const {
    if (!options_.photoResolutions.isEmpty()) return options_.photoResolutions;
    if (photoSize_.isValid()) return {photoSize_};
    return {};
}

// The size is only recorded; capture() reads it back from the record.
void FileCaptureDevice::setPhotoResolution(const QSize& size) {
    control_->update([&](FileCameraControl::Record& r) { r.photoResolution = size; });
}

// With the default bounds of 1 and 1, the zoom always stays 1.
void FileCaptureDevice::setZoom(double factor) {
    zoom_ = std::clamp(factor, options_.minimumZoom, options_.maximumZoom);
    control_->update([&](FileCameraControl::Record& r) { r.zoom = zoom_; });
}

// The focus point is only recorded; without pointOfInterest support, false tells the caller it is
// unsupported.
bool FileCaptureDevice::setPointOfInterest(const QPointF& point) {
    if (!options_.pointOfInterest) return false;
    control_->update([&](FileCameraControl::Record& r) { r.pointOfInterest = point; });
    return true;
}

bool FileCaptureDevice::isFlashModeSupported(DeviceFlashMode mode) const {
    return mode == DeviceFlashMode::off || options_.hasFlash;
}

// Readiness depends only on running and the neverReady fault.
bool FileCaptureDevice::isReadyForCapture() const {
    return running_ && !control_->neverReady;
}

// Returns -1 when not ready; otherwise request ids count up from 1. The flash mode is recorded but
// does not change the photo.
int FileCaptureDevice::capture(DeviceFlashMode flash) {
    if (!isReadyForCapture()) return -1;
    const int request = nextRequest_++;
    control_->update([&](FileCameraControl::Record& r) {
        r.lastCaptureFlash = flash;
        ++r.captures;
    });
    // The resolution is read at capture time, so a capture already taken keeps the size chosen
    // then.
    const QSize chosen = control_->record().photoResolution;
    // The QPointer lets the queued answer do nothing if the device is destroyed first.
    QPointer<FileCaptureDevice> self(this);
    // Answered on a later turn of the session thread, the shutter moment first.
    QMetaObject::invokeMethod(
        this,
        [self, request, chosen] {
            // A silent capture is never answered; a held one waits in heldCaptures_ until
            // giveHeldAnswers() releases it.
            if (!self || self->control_->silentCaptures) return;
            if (self->control_->holdCaptures) {
                self->heldCaptures_.append({request, chosen});
                return;
            }
            self->answerCapture(request, chosen);
        },
        Qt::QueuedConnection);
    return request;
}

void FileCaptureDevice::answerCapture(int request, QSize chosen) {
    // failCaptures is read when the answer is given, so a held capture fails if the fault is on at
    // release time. On success, exposed is reported before captured.
    if (control_->failCaptures) {
        if (handlers_.captureFailed) handlers_.captureFailed(request);
        return;
    }
    if (handlers_.exposed) handlers_.exposed(request);
    CapturedPhoto photo;
    if (isVideo_) {
        photo.image = lastVideoFrame_.toImage();
    } else if (!fileData_.isEmpty() && (!chosen.isValid() || chosen == photoSize_)) {
        photo.fileData = fileData_;
    } else {
        const QImage full = photo_.isNull() ? decodePhoto(fileData_).image : photo_;
        // The areas are multiplied in 64 bits so large sizes cannot overflow int.
        const bool smaller = chosen.isValid() && qint64(chosen.width()) * chosen.height() < qint64(full.width()) * full.height();
        photo.image = smaller ? full.scaled(chosen, Qt::KeepAspectRatio, Qt::SmoothTransformation) : full;
    }
    // An empty result, such as a video with no frame yet or a failed re-decode, is reported as a
    // failed capture.
    if (photo.fileData.isEmpty() && photo.image.isNull()) {
        if (handlers_.captureFailed) handlers_.captureFailed(request);
        return;
    }
    if (handlers_.captured) handlers_.captured(request, photo);
}

// Called from the photo tick. heldAnswersToGive is a running total that is decremented for each
// answer, so setting it to 2 releases two answers in all, oldest first.
void FileCaptureDevice::giveHeldAnswers() {
    while (!heldCaptures_.isEmpty() && control_->heldAnswersToGive > 0) {
        --control_->heldAnswersToGive;
        const auto [request, chosen] = heldCaptures_.takeFirst();
        answerCapture(request, chosen);
    }
}

}  // namespace tessivo
