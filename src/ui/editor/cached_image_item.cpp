// SPDX-License-Identifier: GPL-3.0-or-later
// The image item the editor uses for every C++ image on screen: a texture per cache key, with
// stretch, aspect fit and aspect fill (crop) placement.
#include "cached_image_item.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>
#include <algorithm>

namespace tessivo {

CachedImageItem::CachedImageItem(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents, true); }

// Two images count as the same when their cache keys match and both are null or both are not; only
// then is nothing laid out, signalled or uploaded again, which is what makes rebinding the same
// image free.
void CachedImageItem::setImage(const QImage& image) {
    const bool sameKey = image.cacheKey() == image_.cacheKey() && image.isNull() == image_.isNull();
    if (sameKey) return;
    image_ = image;
    // An upload is flagged only when the new key differs from the one last sent; a null image
    // never asks for one, since updatePaintNode then drops its node instead.
    needsUpload_ = !image_.isNull() && image_.cacheKey() != uploadedKey_;
    updateLayout();
    emit imageChanged();
    update();
}

void CachedImageItem::setFillMode(FillMode mode) {
    if (mode == fillMode_) return;
    fillMode_ = mode;
    updateLayout();
    emit fillModeChanged();
    update();
}

void CachedImageItem::setSourceCrop(const QRectF& crop) {
    if (crop == sourceCrop_) return;
    sourceCrop_ = crop;
    updateLayout();
    emit sourceCropChanged();
    update();
}

void CachedImageItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Only a change of size moves the layout; moving the item keeps its canvas and offset.
    if (newGeometry.size() != oldGeometry.size()) {
        updateLayout();
        update();
    }
}

void CachedImageItem::updateLayout() {
    QSizeF canvas(width(), height());
    QSizeF offset(0, 0);
    // With no image, or an item of zero width or height, the canvas stays the item's size with no
    // offset, which is also Stretch's layout.
    if (!image_.isNull() && width() > 0 && height() > 0) {
        const QSizeF imageSize = image_.deviceIndependentSize();
        const double sx = width() / imageSize.width(), sy = height() / imageSize.height();
        if (fillMode_ == PreserveAspectCrop && !sourceCrop_.isEmpty()) {
            // The chosen part fills the item: the whole image is the item's size over that part.
            canvas = QSizeF(width() / sourceCrop_.width(), height() / sourceCrop_.height());
            offset = QSizeF(sourceCrop_.x() * canvas.width(), sourceCrop_.y() * canvas.height());
        } else if (fillMode_ == PreserveAspectCrop) {
            // Fill takes the larger scale. An image of 400×300 in an item of 200×200 gives sx 0.5
            // and sy 0.667, so a canvas of 266.7×200 with 33.3 cut off on each side.
            const double s = std::max(sx, sy);
            canvas = imageSize * s;
            offset = (canvas - QSizeF(width(), height())) / 2;
        } else if (fillMode_ == PreserveAspectFit) {
            // Fit takes the smaller scale, so the canvas lies inside the item; updatePaintNode
            // centres it.
            canvas = imageSize * std::min(sx, sy);
        }
    }
    // layoutChanged fires only when the canvas or the offset really moved, so QML bindings on them
    // are not re-run for nothing.
    if (canvas == canvasSize_ && offset == cropOffset_) return;
    canvasSize_ = canvas;
    cropOffset_ = offset;
    emit layoutChanged();
}

QSGNode* CachedImageItem::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) {
    if (image_.isNull() || width() <= 0 || height() <= 0) {
        delete oldNode;
        // Clearing the key makes the next image, even the same one, upload into the node that is
        // created for it.
        uploadedKey_ = 0;
        return nullptr;
    }
    auto* node = static_cast<QSGImageNode*>(oldNode);
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        // A fresh node has no texture yet, so an upload is forced whatever the keys say.
        needsUpload_ = true;
    }
    if (needsUpload_ || uploadedKey_ != image_.cacheKey() || !node->texture()) {
        node->setTexture(window()->createTextureFromImage(image_));
        uploadedKey_ = image_.cacheKey();
        needsUpload_ = false;
        ++uploads_;
    }
    const QSizeF pixels = image_.size();
    const QRectF bounds(0, 0, width(), height());
    if (fillMode_ == PreserveAspectCrop) {
        // The visible part of the filled canvas, in image pixels.
        const double toPixelsX = pixels.width() / canvasSize_.width(), toPixelsY = pixels.height() / canvasSize_.height();
        node->setSourceRect(QRectF(cropOffset_.width() * toPixelsX, cropOffset_.height() * toPixelsY, width() * toPixelsX,
                                   height() * toPixelsY));
        node->setRect(bounds);
    } else if (fillMode_ == PreserveAspectFit) {
        node->setSourceRect(QRectF(QPointF(0, 0), pixels));
        // The fitted canvas is centred, leaving equal bands on the two sides that have room.
        node->setRect(QRectF((width() - canvasSize_.width()) / 2, (height() - canvasSize_.height()) / 2, canvasSize_.width(),
                             canvasSize_.height()));
    } else {
        node->setSourceRect(QRectF(QPointF(0, 0), pixels));
        node->setRect(bounds);
    }
    return node;
}

}  // namespace tessivo
