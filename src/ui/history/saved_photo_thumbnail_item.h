#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// SavedPhotoThumbnailItem, one tile of the saved-photos grid: shows a saved photo's thumbnail, asked
// of SavedPhotoThumbnails when the tile appears and dropped (the request cancelled) when it goes.
#include "ui/editor/cached_image_item.h"

#include "core/tasks.h"

#include <QSize>
#include <QUrl>

namespace tessivo {

class SavedPhotoThumbnails;

class SavedPhotoThumbnailItem : public CachedImageItem {
    Q_OBJECT
    // The photo (a file URL).
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    // The size the thumbnail is decoded to cover, in pixels (the tile at the screen's scale).
    Q_PROPERTY(QSize tileSize READ tileSize WRITE setTileSize NOTIFY tileSizeChanged)
    // True while the thumbnail is being made.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
public:
    explicit SavedPhotoThumbnailItem(QQuickItem* parent = nullptr);
    ~SavedPhotoThumbnailItem() override;

    const QUrl& source() const { return source_; }
    void setSource(const QUrl& source);
    QSize tileSize() const { return tileSize_; }
    void setTileSize(QSize size);
    bool loading() const { return loading_; }

    // Tests give an item a loader of their own; the grid uses SavedPhotoThumbnails::shared().
    void setThumbnails(SavedPhotoThumbnails* thumbnails);

signals:
    void sourceChanged();
    void tileSizeChanged();
    void loadingChanged();

protected:
    void componentComplete() override;

private:
    void reload();
    void setLoading(bool loading);

    SavedPhotoThumbnails* thumbnails_;
    QUrl source_;
    QSize tileSize_{194, 286};
    CancellationToken pending_;
    bool loading_ = false;
};

}  // namespace tessivo
