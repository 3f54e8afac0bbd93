// SPDX-License-Identifier: GPL-3.0-or-later
// The capture service's preview queue (live frames, filtered previews, snapshots) and photo queue
// (decoding captured photos).
#include "camera_capture_service.h"

#include "core/log.h"
#include "render/composition/image_composer.h"
#include "render/io/photo_decoding.h"

#include <QTransform>
#include <cmath>

namespace tessivo {

// A frame is due when nothing was taken yet, when the interval has passed, or when the time went
// back. For example, with an interval of 180 and last = 1000, time 1100 is not due; 1180 is due
// and becomes the new last; a later time of 20 is due too, because it is below 1180.
bool CameraCaptureService::isFrameDue(std::optional<double>& last, double time, double intervalMs) {
    if (last && time >= *last && time - *last < intervalMs) return false;
    last = time;
    return true;
}

// Portrait frames are never turned, even from a rotated sensor. The turn comes before the mirror,
// so the flip acts on the upright picture; pointOfInterest undoes the two in the reverse order.
QImage CameraCaptureService::uprightFrame(const QImage& image, bool rotatedSensor, bool mirrored) {
    QImage result = image;
    if (rotatedSensor && result.width() > result.height()) result = result.transformed(QTransform().rotate(90));
    if (mirrored) result = result.mirrored(true, false);
    return result;
}

// The `!(zoom > 1.0)` test also returns the image unchanged for NaN or zero zooms. For example,
// 4000×3000 at zoom 2.5 becomes 1600×1200 copied from (1200, 900). The max(1, …) keeps at least
// one pixel however large the zoom.
QImage CameraCaptureService::centreCrop(const QImage& image, double zoom) {
    if (image.isNull() || !(zoom > 1.0)) return image;
    const int width = std::max(1, int(std::lround(image.width() / zoom)));
    const int height = std::max(1, int(std::lround(image.height() / zoom)));
    return image.copy((image.width() - width) / 2, (image.height() - height) / 2, width, height);
}

// Mirroring is undone first because uprightFrame mirrors last. For example, the shown point (0.2,
// 0.7) on a rotated, unmirrored sensor gives (0.7, 0.8); turning (0.7, 0.8) clockwise gives back
// (1 − 0.8, 0.7).
QPointF CameraCaptureService::pointOfInterest(QPointF shown, bool rotatedSensor, bool mirrored) {
    double x = std::clamp(shown.x(), 0.0, 1.0);
    const double y = std::clamp(shown.y(), 0.0, 1.0);
    if (mirrored) x = 1.0 - x;
    // A quarter turn clockwise took sensor (sx, sy) to shown (1 − sy, sx).
    if (rotatedSensor) return {y, 1.0 - x};
    return {x, y};
}

CameraCaptureService::PreviewImages CameraCaptureService::renderPreviewFrame(const QImage& frame, PhotoFilter filter, bool previewDue,
                                                                           bool snapshotDue, bool rotatedSensor, bool mirrored) {
    // Scaled before filtering: the filters are per-pixel colour work, so the picture is the same
    // and the work is a fraction of filtering the whole frame.
    PreviewImages images;
    // When a preview is due, the frame is scaled to 1440 px even if a snapshot is also due; the
    // snapshot is then cut down from that.
    const QImage scaled = ImageComposer::downscaled(previewDue ? previewLongestSide : snapshotLongestSide, frame);
    const QImage upright = uprightFrame(scaled, rotatedSensor, mirrored);
    images.shown = filter == PhotoFilter::none ? upright : ImageComposer::renderFilteredImage(filter, PhotoAdjustments::neutral(), upright);
    if (snapshotDue) {
        images.snapshot = ImageComposer::downscaled(snapshotLongestSide, images.shown);
        // With filter none there is no separate unfiltered picture, so both snapshot fields share
        // one image.
        images.unfilteredSnapshot = filter == PhotoFilter::none ? images.snapshot : ImageComposer::downscaled(snapshotLongestSide, upright);
    }
    return images;
}

// The filter is only read and written on the preview queue, so this needs no lock. Switching to
// none sends a null image so the old filtered preview is hidden.
void CameraCaptureService::setFilter(PhotoFilter filter) {
    videoQueue_.submit([this, filter] {
        currentFilter_ = filter;
        if (filter == PhotoFilter::none && callbacks_.onFilteredPreview) callbacks_.onFilteredPreview(QImage());
    });
}

// Clearing both last times makes the first frame after a change due at once, for both preview and
// snapshot.
void CameraCaptureService::setPreviewProcessingEnabled(bool enabled) {
    videoQueue_.submit([this, enabled] {
        isPreviewProcessingEnabled_ = enabled;
        lastPreviewFrameTime_.reset();
        lastPreviewSnapshotFrameTime_.reset();
        if (!enabled && callbacks_.onFilteredPreview) callbacks_.onFilteredPreview(QImage());
    });
}

void CameraCaptureService::frameArrived(CameraFrame frame) {
    // The mutex guards newestFrame_ and frameJobQueued_, which are shared with the job on the
    // preview queue. At most one job is waiting at any time.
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
        // swap empties newestFrame_. The flag is cleared under the same lock, so a frame that
        // arrives while this one is being processed queues a new job.
        frame.swap(newestFrame_);
        frameJobQueued_ = false;
    }
    if (frame) processFrame(*frame);
}

void CameraCaptureService::processFrame(const CameraFrame& frame) {
    if (!isPreviewProcessingEnabled_) return;
    // Both due checks run before the early return, so each clock moves on its own schedule even
    // when the other is not due.
    const bool snapshotDue = isFrameDue(lastPreviewSnapshotFrameTime_, frame.timeMs, snapshotIntervalMs);
    // With filter none the live picture stands for the filtered preview, on the same clock.
    const bool previewDue = isFrameDue(lastPreviewFrameTime_, frame.timeMs, filteredPreviewIntervalMs);
    if (!snapshotDue && !previewDue) return;
    // Cut before scaling, so a digital zoom keeps the frame's own detail.
    const QImage raw = centreCrop(frame.image.isNull() ? frame.video.toImage() : frame.image, digitalZoom_);
    if (raw.isNull()) return;
    const int generation = frame.generation;
    // The session queue hears about a frame only when it gives a non-null image, and it hears
    // before rendering starts.
    onSession([this, generation] { frameProcessed(generation); });

    // The filter is read once, so the rendering and the choice of callback below agree even if
    // setFilter changes it meanwhile.
    const PhotoFilter filter = currentFilter_;
    const PreviewImages images = renderPreviewFrame(raw, filter, previewDue, snapshotDue, rotatedSensor_, activeIsFront_);
    if (snapshotDue && callbacks_.onPreviewSnapshot) callbacks_.onPreviewSnapshot(images.snapshot);
    if (snapshotDue && callbacks_.onUnfilteredSnapshot) callbacks_.onUnfilteredSnapshot(images.unfilteredSnapshot);
    const QImage& shown = images.shown;
    if (!previewDue) return;
    if (filter == PhotoFilter::none) {
        if (callbacks_.onLiveFrame) callbacks_.onLiveFrame(shown);
    } else if (callbacks_.onFilteredPreview) {
        callbacks_.onFilteredPreview(shown);
    }
}

void CameraCaptureService::photoCaptured(int request, CapturedPhoto photo) {
    // Orientation, mirroring and zoom are read on the session queue at this moment, so a camera
    // switch before decoding does not change this photo. A request with no stored zoom takes 0,
    // which centreCrop treats as no cut.
    const bool rotated = rotatedSensor_;
    const bool mirrored = activePosition_ == CameraPosition::front;
    const double zoom = digitalZoomByRequest_.take(request);
    photoProcessingQueue_.submit([this, request, photo = std::move(photo), rotated, mirrored, zoom] {
        QImage image;
        {
            NamedInterval interval("PhotoDecode");
            // The decoded file data is preferred. The image sent with the photo is used when there
            // is no data or decoding fails.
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
                image = centreCrop(uprightFrame(image, rotated, mirrored), zoom);
                image.setDevicePixelRatio(1.0);
            }
        }
        // Back on the session queue, which owns captureIDsByRequest_. take() removes the ID, so an
        // unknown or already answered request reports nothing.
        onSession([this, request, image] {
            const QUuid id = captureIDsByRequest_.take(request);
            if (!id.isNull() && callbacks_.onPhotoCapture) callbacks_.onPhotoCapture(id, image);
        });
    });
}

}  // namespace tessivo
