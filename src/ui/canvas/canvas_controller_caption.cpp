// SPDX-License-Identifier: GPL-3.0-or-later
// The caption on the canvas: what is drawn (the live scale and colour of the text panel, the
// layout-width and wheel drafts), the box of its lines, and its move, layout-width and wheel
// gestures. Each gesture clears the
// store's coalescing flag when it begins and again when it ends, so it is at most one undo step.
#include "canvas_controller.h"

#include "app/tessivo_store.h"
#include "render/layers/decorations.h"
#include "ui/editor/live_interactions.h"

#include <algorithm>
#include <cmath>

namespace tessivo {

QPointF CanvasController::captionDefaultCenter() const {
    if (store_ && store_->selectedSubjectBounds()) return store_->selectedSubjectBounds()->center();
    return {0.5, 0.5};
}

QPointF CanvasController::storedCaptionPosition() const {
    if (store_ && store_->textOverlay().position) return *store_->textOverlay().position;
    return captionDefaultCenter();
}

bool CanvasController::hasCaption() const {
    return store_ && store_->textOverlay().isVisible && !store_->textOverlay().content.trimmed().isEmpty();
}

EditorCompositionInput CanvasController::captionInput() const {
    EditorCompositionInput in;
    if (!store_) return in;
    const TextOverlay& caption = store_->textOverlay();
    in.nubraText = caption.content;
    in.nubraTextIsVisible = caption.isVisible;
    in.nubraTextColor = caption.color;
    if (colorInteraction_ && colorInteraction_->color()) in.nubraTextColor = *colorInteraction_->color();
    in.nubraTextFont = caption.font;
    in.nubraTextScale = caption.scale;
    if (caption_ && caption_->scaleStart)
        in.nubraTextScale = caption_->scale;
    else if (scaleInteraction_ && scaleInteraction_->scale())
        in.nubraTextScale = *scaleInteraction_->scale();
    in.nubraTextLayoutWidth = caption_ && caption_->widthStart ? caption_->layoutWidth : caption.layoutWidth;
    in.nubraTextAlignment = caption.alignment;
    // While a move runs the caption is drawn where the move started and shifted on screen.
    in.nubraTextPosition = caption_ && caption_->moveStart ? *caption_->moveStart : storedCaptionPosition();
    return in;
}

QPointF CanvasController::captionDragOffset() const {
    if (!caption_ || !caption_->moveStart) return {};
    const QPointF d = caption_->position - *caption_->moveStart;
    return {d.x() * canvasSize_.width(), d.y() * canvasSize_.height()};
}

std::optional<CaptionGeometry> CanvasController::captionGeometry(QSizeF* photoSize) const {
    if (!hasCaption() || !isUsable()) return std::nullopt;
    // Laid out at the photo's own point size, as the caption item and the saved image draw it.
    const QImage photo = store_->sourceImage().isNull() ? store_->previewSourceImage() : store_->sourceImage();
    const QSizeF size = photo.isNull() ? canvasSize_ : photo.deviceIndependentSize();
    if (size.width() < 1 || size.height() < 1) return std::nullopt;
    if (photoSize) *photoSize = size;
    return layOutCaption(captionInput(), size, captionDefaultCenter());
}

QRectF CanvasController::captionTextRect() const {
    QSizeF photoSize;
    const auto geometry = captionGeometry(&photoSize);
    if (!geometry) return {};
    const double sx = canvasSize_.width() / photoSize.width(), sy = canvasSize_.height() / photoSize.height();
    const QRectF& r = geometry->textRect;
    return QRectF(r.x() * sx, r.y() * sy, r.width() * sx, r.height() * sy).translated(-cropOffset_.width(), -cropOffset_.height());
}

QRectF CanvasController::captionBox() const {
    const QRectF text = captionTextRect();
    return text.isEmpty() ? text : text.translated(captionDragOffset());
}

CanvasController::CaptionDraft& CanvasController::captionDraft() {
    if (!caption_) caption_ = CaptionDraft{};
    return *caption_;
}

void CanvasController::tapCaption() {
    if (store_) store_->selectCaption();
}

void CanvasController::hideCaption() {
    caption_.reset();
    if (store_) store_->setCaptionVisible(false);
}

void CanvasController::moveCaption(double tx, double ty) {
    if (!store_ || !hasCaption() || !isUsable()) return;
    CaptionDraft& d = captionDraft();
    if (!d.moveStart) {
        store_->nubraTextMoveHasPushedSnapshot = false;
        // Where the caption is drawn: a stored position that would put it off the photo is drawn
        // shifted onto it, and the move starts from there.
        QSizeF photoSize;
        const auto geometry = captionGeometry(&photoSize);
        const QPointF shift = geometry ? QPointF(geometry->shift.x() / photoSize.width(), geometry->shift.y() / photoSize.height()) : QPointF();
        d.moveStart = storedCaptionPosition() + shift;
    }
    // The lines stay on the photo: the move stops where they would leave it.
    const QRectF start = captionTextRect().translated(cropOffset_.width(), cropOffset_.height());
    const auto limit = [](double t, double low, double high, double extent) {
        return high - low > extent ? t : std::clamp(t, std::min(0.0, -low), std::max(0.0, extent - high));
    };
    if (!start.isEmpty()) {
        tx = limit(tx, start.left(), start.right(), canvasSize_.width());
        ty = limit(ty, start.top(), start.bottom(), canvasSize_.height());
    }
    d.translation = QPointF(tx, ty);
    d.position = *d.moveStart + QPointF(tx / std::max(canvasSize_.width(), 1.0), ty / std::max(canvasSize_.height(), 1.0));
    emit captionChanged();
}

void CanvasController::resizeCaption(double scale) {
    if (!store_ || !hasCaption() || !isUsable() || !std::isfinite(scale) || scale <= 0) return;
    CaptionDraft& d = captionDraft();
    if (!d.widthStart) {
        store_->nubraTextLayoutWidthHasPushedSnapshot = false;
        d.widthStart = store_->textOverlay().layoutWidth;
    }
    d.layoutWidth = std::clamp(*d.widthStart * scale, TextOverlay::minimumLayoutWidth, TextOverlay::maximumLayoutWidth);
    emit captionChanged();
}

double CanvasController::wheelMagnification(double angleDelta) {
    return std::isfinite(angleDelta) ? std::pow(wheelNotchMagnification, angleDelta / 120.0) : 1.0;
}

void CanvasController::wheelCaption(double scaleFactor) {
    if (!store_ || !hasCaption() || !isUsable() || !std::isfinite(scaleFactor) || scaleFactor <= 0) return;
    CaptionDraft& d = captionDraft();
    if (!d.scaleStart) {
        d.scaleStart = store_->textOverlay().scale;
        d.wheelScale = 1;
    }
    d.scale = std::clamp(*d.scaleStart * d.wheelScale * scaleFactor, TextOverlay::minimumScale, TextOverlay::maximumScale);
    // Kept at the limit, so turning the wheel back responds at once.
    d.wheelScale = d.scale / *d.scaleStart;
    wheelIsCaption_ = true;
    wheelEnd_.start();
    emit captionChanged();
}

void CanvasController::endCaptionGesture() {
    if (!caption_) return;
    if (wheelIsCaption_) wheelEnd_.stop();
    const CaptionDraft d = *caption_;
    caption_.reset();
    if (store_) {
        if (d.moveStart && (std::abs(d.translation.x()) > moveThreshold || std::abs(d.translation.y()) > moveThreshold)) {
            store_->moveCaption(d.position.x(), d.position.y());
            store_->nubraTextMoveHasPushedSnapshot = false;
        }
        if (d.widthStart) {
            store_->setCaptionLayoutWidth(d.layoutWidth);
            store_->nubraTextLayoutWidthHasPushedSnapshot = false;
        }
        if (d.scaleStart) store_->commitCaptionScale(d.scale);
    }
    emit captionChanged();
}

}  // namespace tessivo
