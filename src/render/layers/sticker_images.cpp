// SPDX-License-Identifier: GPL-3.0-or-later
// Sticker cache keys, the user sticker folder and its file names, loading images and thumbnails
// upright, vector renditions at a larger size, and drawing a sticker centred, scaled and turned.
#include "sticker_images.h"

#include "core/stored_files.h"
#include "render/assets/assets.h"
#include "render/composition/image_composer.h"
#include "render/composition/composer_cache.h"
#include "render/io/photo_decoding.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtMath>

namespace tessivo {

namespace {

ComposerCache<QImage>& stickerCache() {
    static ComposerCache<QImage> cache(48);
    return cache;
}

// Upright and in the format the raster painter draws fastest.
QImage preparedForDisplay(const QImage& image) {
    if (image.isNull()) return {};
    QImage upright = ImageComposer::normalizedOrientation(image);
    if (upright.format() != QImage::Format_ARGB32_Premultiplied && upright.format() != QImage::Format_RGB32)
        upright = upright.convertToFormat(upright.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return upright;
}

// Sticker cut-outs are at most 1024 pixels on a side, their thumbnails 160: far larger files were
// not written by the app.
constexpr DecodeLimits kUserStickerLimits{4096ll * 4096, 4096, 64ll * 1024 * 1024};

QImage readUserStickerFile(const QString& fileName) {
    const auto path = userStickerFileURL(fileName);
    // Nothing is read through a link in the folder's place (the library's next write sets it aside).
    if (!path || !isStoredFolder(userStickerDirectory())) return {};
    // Null for a missing, linked, unreadable or oversized file.
    const StoredFileRead file = readStoredFile(*path, kUserStickerLimits.maxFileBytes);
    if (!file.ok()) return {};
    return decodePhoto(file.bytes, kUserStickerLimits).image;
}

QImage cachedOrLoaded(const QString& key, const std::function<QImage()>& load) {
    if (auto hit = stickerCache().find(key)) return *hit;
    const QImage image = preparedForDisplay(load());
    if (!image.isNull()) stickerCache().insert(key, image);
    return image;
}

}  // namespace

QString stickerImageKey(const StickerKind& kind) { return kind.identity(); }

QString stickerThumbnailKey(const StickerKind& kind) { return stickerImageKey(kind) + QStringLiteral("-thumbnail"); }

QString userStickerDirectory() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (base.isEmpty()) return {};
    return QDir(base).filePath(QStringLiteral("StickerHistory"));
}

std::optional<QString> userStickerFileURL(const QString& name) {
    if (!isValidUserStickerFileName(name)) return std::nullopt;
    const QString directory = userStickerDirectory();
    if (directory.isEmpty()) return std::nullopt;
    const QString path = QDir(directory).filePath(name);
    // A valid name has no separator, so the file sits directly inside the directory; check it anyway.
    if (QDir::cleanPath(QFileInfo(path).absolutePath()) != QDir::cleanPath(QFileInfo(directory).absoluteFilePath()))
        return std::nullopt;
    return path;
}

QImage stickerImage(const StickerKind& kind) {
    return cachedOrLoaded(stickerImageKey(kind), [&]() -> QImage {
        if (kind.userSticker) return readUserStickerFile(kind.userSticker->imageFileName);
        if (kind.builtInAssetName) return Assets::image(*kind.builtInAssetName);
        return {};
    });
}

QImage stickerThumbnail(const StickerKind& kind) {
    if (!kind.userSticker) return stickerImage(kind);
    return cachedOrLoaded(stickerThumbnailKey(kind), [&] { return readUserStickerFile(kind.userSticker->thumbnailFileName); });
}

void removeCachedStickerImages(const StickerKind& kind) {
    // Deleting a sticker is rare and the cache is small: emptying it drops both keys of this one.
    Q_UNUSED(kind);
    stickerCache().clear();
}

QImage stickerRenditionFor(const StickerKind& kind, const QImage& image, double devicePixels) {
    const int longest = std::max(image.width(), image.height());
    if (!kind.builtInAssetName || image.isNull() || devicePixels <= longest * 1.25) return image;
    const double target = std::min(devicePixels, 2048.0);
    const QSize size = (QSizeF(image.size()) * (target / longest)).toSize();
    const QImage sharp = Assets::image(*kind.builtInAssetName, size.expandedTo(QSize(1, 1)));
    return sharp.isNull() ? image : sharp;
}

QSizeF stickerDrawSize(QSizeF imageSize, double canvasWidth, double scale) {
    const double aspect = imageSize.width() / std::max(imageSize.height(), 1.0);
    const double base = canvasWidth * scale;
    if (aspect >= 1) return {base, base / aspect};
    return {base * aspect, base};
}

void drawStickerImage(QPainter& painter, const QImage& image, const PhotoSticker& sticker, const QRectF& canvas) {
    if (image.isNull()) return;
    const QSizeF size = stickerDrawSize(image.deviceIndependentSize(), canvas.width(), sticker.scale);
    // A much larger image is area-resampled first: the painter's bilinear sampling would alias it.
    const double devicePixels = std::max(size.width(), size.height()) * painter.device()->devicePixelRatioF();
    const QImage drawn = std::max(image.width(), image.height()) > 2 * devicePixels && devicePixels >= 1
                             ? ImageComposer::downscaled(qCeil(devicePixels), image)
                             : image;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(canvas.x() + canvas.width() * sticker.center.x(), canvas.y() + canvas.height() * sticker.center.y());
    painter.rotate(qRadiansToDegrees(sticker.rotation));
    painter.drawImage(QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height()), drawn);
    painter.restore();
}

}  // namespace tessivo
