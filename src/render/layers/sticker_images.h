#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Sticker images: built-in artwork and the user's own stickers from their folder, cached by key,
// with sharp renditions for large stickers and the drawing of a placed sticker. The composer, the
// canvas and the sticker panel all draw stickers through here.
#include "document/types.h"
#include "document/user_sticker_library.h"

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <optional>

namespace tessivo {

// Cache key of a sticker's image: "built-in-<name>" ("built-in-missing" without a name) or "user-<UUID>".
QString stickerImageKey(const StickerKind& kind);
// The thumbnail's key: the image key followed by "-thumbnail".
QString stickerThumbnailKey(const StickerKind& kind);

// The directory of the user's own stickers ("StickerHistory" in the application data folder);
// empty when that folder cannot be resolved. Never creates anything.
QString userStickerDirectory();
// Path of a valid stored name inside the sticker directory; none for any other name.
std::optional<QString> userStickerFileURL(const QString& name);

// The sticker's image, upright and ready to draw; null when its resource or file is missing.
// Results are cached (48 entries) under stickerImageKey; misses are not cached.
QImage stickerImage(const StickerKind& kind);
// The user sticker's thumbnail file (cached under stickerThumbnailKey); a built-in sticker's image.
QImage stickerThumbnail(const StickerKind& kind);

// Drops the cached image and thumbnail of one sticker (after the user deleted it); may drop others too.
void removeCachedStickerImages(const StickerKind& kind);

// A built-in sticker's artwork rasterised for drawing at `devicePixels` (its longer side, at most 2048)
// when that is clearly larger than `image`; otherwise `image`. The artwork is vector, so large stickers
// on full-size photos stay sharp instead of being enlarged from the cached raster.
QImage stickerRenditionFor(const StickerKind& kind, const QImage& image, double devicePixels);

// Drawn size of a sticker image (point size) whose width fraction of the canvas is `scale`:
// the longer side gets canvasWidth × scale, the other follows the image's aspect.
QSizeF stickerDrawSize(QSizeF imageSize, double canvasWidth, double scale);

// Draws `image` as the placed sticker into the canvas rectangle (centre, scale, rotation of `sticker`).
void drawStickerImage(QPainter& painter, const QImage& image, const PhotoSticker& sticker, const QRectF& canvas);

}  // namespace tessivo
