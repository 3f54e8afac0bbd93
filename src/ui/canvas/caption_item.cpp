// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing of the live caption through the composition's caption layout.
#include "caption_item.h"

#include "app/tessivo_store.h"
#include "canvas_controller.h"
#include "render/layers/decorations.h"

#include <QPainter>

namespace tessivo {

CaptionItem::CaptionItem(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void CaptionItem::setController(CanvasController* controller) {
    if (controller_ == controller) return;
    if (controller_) disconnect(controller_, nullptr, this, nullptr);
    controller_ = controller;
    if (controller) {
        // A move only shifts the item (see captionDragOffset); anything else redraws the text.
        connect(controller, &CanvasController::captionChanged, this, [this] { update(); });
        connect(controller, &CanvasController::geometryChanged, this, [this] { update(); });
    }
    emit inputsChanged();
    update();
}

void CaptionItem::setLive(bool live) {
    if (live_ == live) return;
    live_ = live;
    emit inputsChanged();
    update();
}

void CaptionItem::paint(QPainter* painter) {
    if (!live_ || !controller_ || !controller_->store() || !controller_->isUsable() || !controller_->hasCaption()) return;
    const TessivoStore& store = *controller_->store();
    // The photo's own point size: the size the saved image lays the caption out at.
    QImage photo = store.sourceImage().isNull() ? store.previewSourceImage() : store.sourceImage();
    const QSizeF canvas = controller_->canvasSize();
    const QSizeF photoSize = photo.isNull() ? canvas : photo.deviceIndependentSize();
    if (photoSize.width() < 1 || photoSize.height() < 1) return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->translate(-controller_->cropOffset().width(), -controller_->cropOffset().height());
    painter->scale(canvas.width() / photoSize.width(), canvas.height() / photoSize.height());
    drawCaption(*painter, controller_->captionInput(), photoSize, controller_->captionDefaultCenter());
}

}  // namespace tessivo
