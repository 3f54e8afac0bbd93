// The caption on the canvas: what is drawn (the live scale and colour of the text panel, the
// layout-width draft), its box, and its move and layout-width gestures. Each gesture clears the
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
    if (scaleInteraction_ && scaleInteraction_->scale()) in.nubraTextScale = *scaleInteraction_->scale();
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

QRectF CanvasController::captionBox() const {
    if (!hasCaption() || !isUsable()) return {};
    const auto placement = placeCaption(captionInput(), canvasSize_, captionDefaultCenter());
    if (!placement) return {};
    return placement->box.translated(-cropOffset_.width(), -cropOffset_.height()).translated(captionDragOffset());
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
        d.moveStart = storedCaptionPosition();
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

void CanvasController::wheelCaption(double scaleFactor) {
    if (!std::isfinite(scaleFactor) || scaleFactor <= 0) return;
    CaptionDraft& d = captionDraft();
    d.wheelScale *= scaleFactor;
    wheelIsCaption_ = true;
    wheelEnd_.start();
    resizeCaption(d.wheelScale);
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
    }
    emit captionChanged();
}

}  // namespace tessivo
