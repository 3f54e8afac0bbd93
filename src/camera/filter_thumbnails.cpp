// SPDX-License-Identifier: GPL-3.0-or-later
// The filter tray's live thumbnails.
#include "filter_thumbnails.h"

#include "render/assets/assets.h"
#include "render/composition/image_composer.h"

namespace tessivo {

FilterThumbnails::FilterThumbnails(QObject* parent) : QObject(parent) {}

FilterThumbnails::~FilterThumbnails() {
    // A new token first makes any render result still on its way be ignored; then waiting for the
    // queue ensures no render is running when the members go.
    token_ = freshToken();
    queue_.waitForIdle();
}

// Reconnects to the new camera's snapshot signal and, if the tray is open, asks for a set at once.
void FilterThumbnails::setCamera(CameraController* camera) {
    if (camera_ == camera) return;
    disconnect(connection_);
    camera_ = camera;
    if (camera_) connection_ = connect(camera_, &CameraController::unfilteredSnapshotChanged, this, &FilterThumbnails::snapshotChanged);
    emit cameraChanged();
    if (active_) snapshotChanged();
}

void FilterThumbnails::setActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    emit activeChanged();
    if (active_) snapshotChanged();
}

QHash<int, QImage> FilterThumbnails::render(const QImage& picture) {
    QImage base = picture;
    // The fallback chain is the given picture, then "filter_thumb", then "sample_photo"; if all
    // three are null, the result is an empty hash. Keys are int(PhotoFilter).
    for (const char* name : {"filter_thumb", "sample_photo"}) {
        if (!base.isNull()) break;
        base = Assets::image(name);
    }
    QHash<int, QImage> result;
    if (base.isNull()) return result;
    base = ImageComposer::downscaled(thumbnailLongestSide, base);
    for (PhotoFilter filter : allCases<PhotoFilter>())
        result.insert(int(filter), ImageComposer::renderFilteredImage(filter, PhotoAdjustments::neutral(), base));
    return result;
}

void FilterThumbnails::snapshotChanged() {
    // The artwork does not change: one set serves every later opening of the tray.
    if (generation_ > 0 || busy_) return;
    refresh(QImage());
}

void FilterThumbnails::refresh(const QImage& base) {
    // A call while busy only marks a request as pending; the base given with that call is not
    // kept.
    if (busy_) {
        pending_ = true;
        return;
    }
    busy_ = true;
    pending_ = false;
    const Token token = token_;
    QPointer<FilterThumbnails> self(this);
    // Rendering runs on the queue, and the result is applied on the owner's thread only if the
    // owner still exists and its token is unchanged.
    queue_.submit([self, token, base] {
        const QHash<int, QImage> thumbnails = render(base);
        if (!self) return;
        applyOn(self.data(), [self, token, thumbnails] {
            FilterThumbnails* owner = self.data();
            if (owner->token_ != token) return;
            owner->busy_ = false;
            owner->thumbnails_ = thumbnails;
            ++owner->generation_;
            emit owner->generationChanged();
            // A pending request is retried only while the tray is active.
            if (owner->pending_ && owner->active_) owner->snapshotChanged();
        });
    });
}

}  // namespace tessivo
