// SPDX-License-Identifier: GPL-3.0-or-later
// Live subject outline renders during a width drag and the readiness of the subject width commit.
#include "subject_outline_preview_item.h"

#include "app/tessivo_store.h"
#include "render/composition/image_composer.h"
#include "ui/editor/live_interactions.h"

#include <QPainter>

namespace tessivo {

SubjectOutlinePreviewItem::SubjectOutlinePreviewItem(QQuickItem* parent) : QQuickPaintedItem(parent) {}

SubjectOutlinePreviewItem::~SubjectOutlinePreviewItem() { renderer_.cancel(); }

void SubjectOutlinePreviewItem::setStore(TessivoStore* store) {
    if (store_ == store) return;
    if (store_) disconnect(store_, nullptr, this, nullptr);
    store_ = store;
    if (store) {
        // Each of these changes the mask, style, width or fallback that refresh puts into its
        // render key or that paint draws.
        for (auto signal : {&TessivoStore::subjectMaskChanged, &TessivoStore::strokeStyleChanged, &TessivoStore::strokeWidthChanged,
                            &TessivoStore::subjectStrokePreviewFallbackOverlayChanged})
            connect(store, signal, this, &SubjectOutlinePreviewItem::refresh);
        // A pending width commit cannot outlive an undo or redo or a tool change.
        connect(store, &TessivoStore::undoStacksChanged, this, &SubjectOutlinePreviewItem::dropPendingCommit);
        connect(store, &TessivoStore::editorToolChanged, this, &SubjectOutlinePreviewItem::dropPendingCommit);
    }
    emit inputsChanged();
    refresh();
}

void SubjectOutlinePreviewItem::setInteraction(StrokeWidthInteraction* interaction) {
    if (interaction_ == interaction) return;
    if (interaction_) disconnect(interaction_, nullptr, this, nullptr);
    interaction_ = interaction;
    if (interaction) connect(interaction, &StrokeWidthInteraction::changed, this, &SubjectOutlinePreviewItem::refresh);
    emit inputsChanged();
    refresh();
}

void SubjectOutlinePreviewItem::setCanvasSize(QSizeF size) {
    if (size == canvasSize_) return;
    canvasSize_ = size;
    emit inputsChanged();
    update();
}

void SubjectOutlinePreviewItem::setCropOffset(QSizeF offset) {
    if (offset == cropOffset_) return;
    cropOffset_ = offset;
    emit inputsChanged();
    update();
}

// Live only for the subject outline (the interaction names no regions) and only while dragging or
// waiting for the width commit.
bool SubjectOutlinePreviewItem::isLive() const {
    return store_ && interaction_ && interaction_->regionIDs().isEmpty() &&
           (interaction_->isActive() || interaction_->isAwaitingSubjectCommit());
}

void SubjectOutlinePreviewItem::refresh() {
    const bool live = isLive();
    // liveChanged fires only when the state flips, not on every refresh.
    if (live != wasLive_) {
        wasLive_ = live;
        emit liveChanged();
    }
    // The empty token makes complete ignore late results, and clearing the key makes the next live
    // start request a render even with unchanged inputs.
    if (!live) {
        renderer_.cancel();
        renderToken_ = Token();
        requestedKey_.clear();
        if (!outline_.isNull()) outline_ = QImage();
        update();
        return;
    }
    // A pending commit's style and width take the place of the store's; the interaction's own
    // width, when set, wins over both.
    const auto pending = interaction_->pendingSubjectWidthCommit;
    const EditorStrokeStyle style = pending ? pending->first : store_->strokeStyle();
    const double width = interaction_->width().value_or(pending ? pending->second : store_->strokeWidth());
    const QImage mask = store_->subjectMask();
    const QUuid commitRequest = interaction_->isAwaitingSubjectCommit() ? interaction_->subjectWidthCommitRequest() : QUuid();
    // Width is written with 17 significant digits so two different doubles never share a key; the
    // commit request id is included so a new request with an unchanged width still renders and
    // reaches complete.
    const QString key = QStringLiteral("%1|%2|%3|%4")
                            .arg(ImageComposer::maskIdentityKey(mask))
                            .arg(int(style))
                            .arg(width, 0, 'g', 17)
                            .arg(commitRequest.toString());
    // Same inputs as the last request: that render, or its result, still stands.
    if (key == requestedKey_) return;
    requestedKey_ = key;
    // Each new request gets a new token, so a render for an older key that finishes later is
    // dropped by complete.
    renderToken_ = freshToken();
    const Token token = renderToken_;
    if (mask.isNull() || style == EditorStrokeStyle::none) {
        // Nothing to draw: the render completes at once, with no outline, on the next turn of
        // the event loop (after the caller has finished updating the interaction).
        renderer_.cancel();
        QMetaObject::invokeMethod(this, [this, token, commitRequest, width] { complete(token, QImage(), commitRequest, width); },
                                  Qt::QueuedConnection);
        return;
    }
    // The callback may run after the item is gone; the weak pointer makes it a no-op then.
    QPointer<SubjectOutlinePreviewItem> self(this);
    renderer_.render({token, mask, style, width,
                      [self, commitRequest, width](const Token& t, const QImage& image) {
                          if (self) self->complete(t, image, commitRequest, width);
                      }},
                     renderDelayMs, true);
}

void SubjectOutlinePreviewItem::complete(const Token& token, const QImage& image, const QUuid& commitRequest, double width) {
    // Results from any request but the latest are thrown away.
    if (token != renderToken_) return;
    outline_ = image;
    update();
    // Any completion of the render for the final width lets the commit go ahead, also one that
    // drew nothing: otherwise the width would never be stored.
    if (interaction_ && interaction_->isAwaitingSubjectCommit() && interaction_->pendingSubjectWidthCommit &&
        interaction_->subjectWidthCommitRequest() == commitRequest && interaction_->pendingSubjectWidthCommit->second == width)
        interaction_->setIsSubjectWidthCommitReady(true);
}

// An undo, redo, other edit or tool change before the commit: the width is not stored.
void SubjectOutlinePreviewItem::dropPendingCommit() {
    // Only a pending commit is dropped: the interaction resets, region width editing ends with no
    // width, and the preview base is cancelled.
    if (!store_ || !interaction_ || !interaction_->pendingSubjectWidthCommit) return;
    interaction_->reset();
    store_->endRegionStrokeWidthEditing(std::nullopt);
    store_->cancelSubjectStrokePreviewBase();
}

void SubjectOutlinePreviewItem::paint(QPainter* painter) {
    // Nothing is drawn when not live or when the canvas is under one pixel in either side.
    if (!isLive() || canvasSize_.width() < 1 || canvasSize_.height() < 1) return;
    // Until the first live outline arrives, the store's fallback overlay is shown.
    const QImage image = outline_.isNull() ? store_->subjectStrokePreviewFallbackOverlay() : outline_;
    if (image.isNull()) return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // The outline covers the whole canvas, shifted back by the crop offset, so it lines up with
    // the cropped view.
    painter->drawImage(QRectF(-cropOffset_.width(), -cropOffset_.height(), canvasSize_.width(), canvasSize_.height()), image);
}

}  // namespace tessivo
