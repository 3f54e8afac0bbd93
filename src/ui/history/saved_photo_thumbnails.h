#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// SavedPhotoThumbnails, the saved-photos grid's thumbnails: each photo decoded off the main thread at
// the size of its tile (never whole), turned upright, and kept in a cache bounded in bytes, so the
// grid costs the same memory for ten thousand photos as for a hundred.
#include "core/tasks.h"

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>
#include <functional>
#include <optional>

namespace tessivo {

class SavedPhotoThumbnails {
public:
    // About 150 tiles of 194 × 286 pixels.
    static constexpr qint64 defaultCacheBytes = 32ll * 1024 * 1024;
    // A file larger than this is not a photo the grid shows.
    static constexpr qint64 maximumFileBytes = 256ll * 1024 * 1024;

    explicit SavedPhotoThumbnails(qint64 cacheBytes = defaultCacheBytes, int threads = 2);
    ~SavedPhotoThumbnails();
    SavedPhotoThumbnails(const SavedPhotoThumbnails&) = delete;
    SavedPhotoThumbnails& operator=(const SavedPhotoThumbnails&) = delete;

    // The one the grid uses.
    static SavedPhotoThumbnails& shared();

    // `path` decoded at the smallest size that still covers `tileSize` (its proportions kept; never
    // larger than the photo), upright by its orientation. Null for anything that is not a regular
    // file holding a readable image (a FIFO is not waited on).
    static QImage decode(const QString& path, QSize tileSize);

    // The thumbnail already made for this file as it is now (same size and time) at this tile size.
    std::optional<QImage> cached(const QString& path, QSize tileSize) const;

    // Makes the thumbnail on a worker (or takes it from the cache) and calls `done` with it (null when
    // the photo cannot be read) on the main thread while `context` lives. A request cancelled before
    // a worker takes it is dropped unread, and `done` is not called once it is cancelled. Main thread
    // only.
    void request(const QString& path, QSize tileSize, QObject* context, const CancellationToken& cancel,
                 std::function<void(const QImage&)> done);

    // Blocks until every request taken so far has been handled (tests).
    void waitForIdle();

private:
    static QString cacheKey(const QString& path, QSize tileSize);
    void insert(const QString& key, const QImage& image);

    mutable QMutex mutex_;
    QCache<QString, QImage> cache_;
    QThreadPool pool_;
};

}  // namespace tessivo
