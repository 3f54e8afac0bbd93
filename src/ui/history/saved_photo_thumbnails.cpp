// SPDX-License-Identifier: GPL-3.0-or-later
// The saved-photos grid's thumbnails: scaled decoding, the byte-bounded cache and the workers.
#include "saved_photo_thumbnails.h"

#include "core/stored_files.h"

#include <QFile>
#include <QFileInfo>
#include <QImageIOHandler>
#include <QImageReader>
#include <QPointer>
#include <cmath>

namespace tessivo {

SavedPhotoThumbnails::SavedPhotoThumbnails(qint64 cacheBytes, int threads) : cache_(cacheBytes) {
    // A count below one is raised to one, so requests always have a worker.
    pool_.setMaxThreadCount(std::max(1, threads));
    pool_.setObjectName(QStringLiteral("SavedPhotoThumbnails"));
}

// Waiting here keeps queued tasks, which use this object, from running after it is gone.
SavedPhotoThumbnails::~SavedPhotoThumbnails() { pool_.waitForDone(); }

SavedPhotoThumbnails& SavedPhotoThumbnails::shared() {
    // A function-local static is built on first use and destroyed at program exit.
    static SavedPhotoThumbnails thumbnails;
    return thumbnails;
}

QImage SavedPhotoThumbnails::decode(const QString& path, QSize tileSize) {
    QFile file;
    // Any status other than ok gives a null image.
    if (openRegularFile(path, maximumFileBytes, file, StoredLinks::followed) != StoredFileRead::Status::ok) return {};
    QImageReader reader(&file);
    // With auto-transform on, read returns the image turned upright by its orientation.
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (stored.isValid() && tileSize.isValid() && !tileSize.isEmpty()) {
        // The tile in the file's own orientation (a photo stored on its side fills it turned).
        QSize tile = tileSize;
        // The bit test catches any transformation that includes a quarter turn.
        if (reader.transformation() & QImageIOHandler::TransformationRotate90) tile.transpose();
        // For a 4000 × 3000 photo and a 194 × 286 tile, the scale is max(0.0485, 0.0953), about
        // 0.0953. The decode is then about 382 × 286, covering the tile.
        const double scale = std::max(double(tile.width()) / stored.width(), double(tile.height()) / stored.height());
        // A scale of 1 or more leaves the photo at its stored size, so it is never enlarged.
        if (scale < 1.0)
            reader.setScaledSize(QSize(std::max(1, int(std::ceil(stored.width() * scale))),
                                       std::max(1, int(std::ceil(stored.height() * scale)))));
    }
    return reader.read();
}

QString SavedPhotoThumbnails::cacheKey(const QString& path, QSize tileSize) {
    // The file as it is now: a photo replaced under the same name is decoded again.
    const QFileInfo info(path);
    // File size and modification time are part of the key; the path goes last because it can
    // contain any character.
    return QStringLiteral("%1x%2|%3|%4|").arg(tileSize.width()).arg(tileSize.height()).arg(info.size()).arg(
               info.lastModified().toMSecsSinceEpoch()) +
           path;
}

std::optional<QImage> SavedPhotoThumbnails::cached(const QString& path, QSize tileSize) const {
    const QString key = cacheKey(path, tileSize);
    const QMutexLocker lock(&mutex_);
    // The cache owns the stored image; a copy is returned while the lock is held.
    if (const QImage* image = cache_.object(key)) return *image;
    return std::nullopt;
}

void SavedPhotoThumbnails::insert(const QString& key, const QImage& image) {
    const QMutexLocker lock(&mutex_);
    // QCache takes ownership of the new image. The cost is at least 1, so even a null image counts
    // against the byte bound.
    cache_.insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes()));
}

void SavedPhotoThumbnails::request(const QString& path, QSize tileSize, QObject* context, const CancellationToken& cancel,
                                   std::function<void(const QImage&)> done) {
    // The QPointer reads null once the context object is deleted, which the main-thread check
    // relies on.
    QPointer<QObject> receiver(context);
    pool_.start([this, path, tileSize, receiver, cancel, done = std::move(done)] {
        // The first cancellation check runs before any file is touched.
        if (cancel.isCancelled()) return;
        const QString key = cacheKey(path, tileSize);
        QImage image;
        // The cache is checked again on the worker, since another request may have filled it after
        // the caller's own check.
        if (const auto hit = cached(path, tileSize)) {
            image = *hit;
        } else {
            image = decode(path, tileSize);
            // Null results are not cached, so a photo that could not be read is tried again on the
            // next request.
            if (!image.isNull()) insert(key, image);
        }
        // Nothing is handed back for an item that went (the app may be closing).
        if (cancel.isCancelled()) return;
        postToMain([receiver, cancel, done, image] {
            // The last checks run on the main thread, where the item is deleted and the token
            // cancelled, so done never reaches a gone item.
            if (receiver && !cancel.isCancelled()) done(image);
        });
    });
}

// Blocks until the pool has run every task started so far.
void SavedPhotoThumbnails::waitForIdle() { pool_.waitForDone(); }

}  // namespace tessivo
