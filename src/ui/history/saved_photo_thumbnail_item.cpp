// SPDX-License-Identifier: GPL-3.0-or-later
// A tile of the saved-photos grid: asks for its thumbnail when it appears, cancels when it goes.
#include "saved_photo_thumbnail_item.h"

#include "saved_photo_thumbnails.h"

namespace tessivo {

SavedPhotoThumbnailItem::SavedPhotoThumbnailItem(QQuickItem* parent)
    : CachedImageItem(parent), thumbnails_(&SavedPhotoThumbnails::shared()) {}

SavedPhotoThumbnailItem::~SavedPhotoThumbnailItem() { pending_.cancel(); }

void SavedPhotoThumbnailItem::setSource(const QUrl& source) {
    if (source == source_) return;
    source_ = source;
    emit sourceChanged();
    reload();
}

void SavedPhotoThumbnailItem::setTileSize(QSize size) {
    if (size == tileSize_) return;
    tileSize_ = size;
    emit tileSizeChanged();
    reload();
}

void SavedPhotoThumbnailItem::setThumbnails(SavedPhotoThumbnails* thumbnails) {
    thumbnails_ = thumbnails;
    reload();
}

void SavedPhotoThumbnailItem::componentComplete() {
    CachedImageItem::componentComplete();
    reload();
}

void SavedPhotoThumbnailItem::reload() {
    // Properties set while QML builds the item come together: one request once it is complete.
    if (!isComponentComplete()) return;
    pending_.cancel();
    pending_ = CancellationToken();
    const QString path = source_.isLocalFile() ? source_.toLocalFile() : QString();
    if (path.isEmpty() || !tileSize_.isValid() || !thumbnails_) {
        setImage({});
        setLoading(false);
        return;
    }
    if (const auto hit = thumbnails_->cached(path, tileSize_)) {
        setImage(*hit);
        setLoading(false);
        return;
    }
    setImage({});
    setLoading(true);
    thumbnails_->request(path, tileSize_, this, pending_, [this](const QImage& image) {
        setImage(image);
        setLoading(false);
    });
}

void SavedPhotoThumbnailItem::setLoading(bool loading) {
    if (loading == loading_) return;
    loading_ = loading;
    emit loadingChanged();
}

}  // namespace tessivo
