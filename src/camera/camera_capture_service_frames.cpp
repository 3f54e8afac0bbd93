// The capture service's preview queue (live frames, filtered previews, snapshots) and photo queue
// (decoding captured photos).
#include "camera_capture_service.h"

#include "core/log.h"
#include "render/image_composer.h"
#include "render/photo_decoding.h"

#include <QTransform>

namespace tessivo {

namespace {

// Due when there was none yet, when the interval has passed, or when the time went back (a camera
// restart or a looping video begins again at zero): previews never stop on a time jump.
bool isDue(std::optional<double>& last, double time, double intervalMs) {
    if (last && time >= *last && time - *last < intervalMs) return false;
    last = time;
    return true;
}

}  // namespace

QImage CameraCaptureService::uprightFrame(const QImage& image, bool rotatedSensor, bool mirrored) {
    QImage result = image;
    if (rotatedSensor && result.width() > result.height()) result = result.transformed(QTransform().rotate(90));
    if (mirrored) result = result.mirrored(true, false);
    return result;
}

QPointF CameraCaptureService::pointOfInterest(QPointF shown, bool rotatedSensor, bool mirrored) {
    double x = std::clamp(shown.x(), 0.0, 1.0);
    const double y = std::clamp(shown.y(), 0.0, 1.0);
    if (mirrored) x = 1.0 - x;
    // A quarter turn clockwise took sensor (sx, sy) to shown (1 − sy, sx).
    if (rotatedSensor) return {y, 1.0 - x};
    return {x, y};
}

void CameraCaptureService::setFilter(PhotoFilter filter) {
    videoQueue_.submit([this, filter] {
        currentFilter_ = filter;
        if (filter == PhotoFilter::none && callbacks_.onFilteredPreview) callbacks_.onFilteredPreview(QImage());
    });
}

void CameraCaptureService::setPreviewProcessingEnabled(bool enabled) {
    videoQueue_.submit([this, enabled] {
        isPreviewProcessingEnabled_ = enabled;
        lastPreviewFrameTime_.reset();
        lastPreviewSnapshotFrameTime_.reset();
        if (!enabled && callbacks_.onFilteredPreview) callbacks_.onFilteredPreview(QImage());
    });
}

void CameraCaptureService::frameArrived(CameraFrame frame) {
    std::lock_guard lock(frameMutex_);
    newestFrame_ = std::move(frame);
    if (frameJobQueued_) return;  // the queued job takes the newest frame; the older one is dropped
    frameJobQueued_ = true;
    videoQueue_.submit([this] { processNewestFrame(); });
}

void CameraCaptureService::processNewestFrame() {
    std::optional<CameraFrame> frame;
    {
        std::lock_guard lock(frameMutex_);
        frame.swap(newestFrame_);
        frameJobQueued_ = false;
    }
    if (frame) processFrame(*frame);
}

void CameraCaptureService::processFrame(const CameraFrame& frame) {
    if (!isPreviewProcessingEnabled_) return;
    const bool snapshotDue = isDue(lastPreviewSnapshotFrameTime_, frame.timeMs, snapshotIntervalMs);
    // With filter none the live picture stands for the filtered preview, on the same clock.
    const bool previewDue = isDue(lastPreviewFrameTime_, frame.timeMs, filteredPreviewIntervalMs);
    if (!snapshotDue && !previewDue) return;
    const QImage raw = frame.image.isNull() ? frame.video.toImage() : frame.image;
    if (raw.isNull()) return;
    const int generation = frame.generation;
    onSession([this, generation] { frameProcessed(generation); });

    // Scaled before filtering: the filters are per-pixel colour work, so the picture is the same
    // and the work is a fraction of filtering the whole frame.
    const QImage scaled = ImageComposer::downscaled(previewDue ? previewLongestSide : snapshotLongestSide, raw);
    const QImage upright = uprightFrame(scaled, rotatedSensor_, activeIsFront_);
    const PhotoFilter filter = currentFilter_;
    const QImage shown = filter == PhotoFilter::none ? upright
                                                     : ImageComposer::renderFilteredImage(filter, PhotoAdjustments::neutral(), upright);
    if (snapshotDue && callbacks_.onPreviewSnapshot) callbacks_.onPreviewSnapshot(ImageComposer::downscaled(snapshotLongestSide, shown));
    if (!previewDue) return;
    if (filter == PhotoFilter::none) {
        if (callbacks_.onLiveFrame) callbacks_.onLiveFrame(shown);
    } else if (callbacks_.onFilteredPreview) {
        callbacks_.onFilteredPreview(shown);
    }
}

void CameraCaptureService::photoCaptured(int request, CapturedPhoto photo) {
    const bool rotated = rotatedSensor_;
    const bool mirrored = activePosition_ == CameraPosition::front;
    photoProcessingQueue_.submit([this, request, photo = std::move(photo), rotated, mirrored] {
        QImage image;
        {
            NamedInterval interval("PhotoDecode");
            if (!photo.fileData.isEmpty()) {
                DecodeResult decoded = decodePhoto(photo.fileData);
                if (decoded.ok())
                    image = decoded.image;
                else
                    qCWarning(pipelineLog).noquote() << "capture: the photo cannot be decoded:" << decoded.error;
            }
            if (image.isNull()) image = photo.image;
            image = ImageComposer::normalizedOrientation(image);
            if (!image.isNull()) {
                image = uprightFrame(image, rotated, mirrored);
                image.setDevicePixelRatio(1.0);
            }
        }
        onSession([this, request, image] {
            const QUuid id = captureIDsByRequest_.take(request);
            if (!id.isNull() && callbacks_.onPhotoCapture) callbacks_.onPhotoCapture(id, image);
        });
    });
}

}  // namespace tessivo
