// SPDX-License-Identifier: GPL-3.0-or-later
// Texture upload and drawing of a placed sticker's image.
#include "sticker_image_item.h"

#include "canvas_controller.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

namespace tessivo {

// Draws only through the scene graph, so the item must say it has contents or updatePaintNode is
// never called.
StickerImageItem::StickerImageItem(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents, true); }

void StickerImageItem::setController(CanvasController* controller) {
    if (controller_ == controller) return;
    controller_ = controller;
    refresh();
}

void StickerImageItem::setStickerId(const QString& id) {
    if (stickerId_ == id) return;
    stickerId_ = id;
    refresh();
}

void StickerImageItem::setImageKey(qint64 key) {
    if (imageKey_ == key) return;
    imageKey_ = key;
    refresh();
}

// With no controller or an empty id the image becomes null, which makes the next updatePaintNode
// drop its node. All three setters end here, and the signal is the notify of all three properties.
void StickerImageItem::refresh() {
    image_ = controller_ && !stickerId_.isEmpty() ? controller_->stickerImage(stickerId_) : QImage();
    emit sourceChanged();
    update();
}

QSGNode* StickerImageItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    auto* node = static_cast<QSGImageNode*>(old);
    // Resetting uploadedKey_ makes the next non-null image upload even if it has the same cache
    // key as before.
    if (image_.isNull() || width() <= 0 || height() <= 0) {
        delete node;
        uploadedKey_ = 0;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
    }
    // A texture is made only when the image's cache key changes or the node is new, so changes to
    // geometry alone reuse it.
    if (uploadedKey_ != image_.cacheKey() || !node->texture()) {
        QSGTexture* texture = window()->createTextureFromImage(image_, QQuickWindow::TextureHasAlphaChannel);
        node->setTexture(texture);
        uploadedKey_ = image_.cacheKey();
    }
    // The texture is stretched over the whole item.
    node->setRect(boundingRect());
    return node;
}

}  // namespace tessivo
