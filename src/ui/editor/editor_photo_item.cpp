// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's photo item: follows the store's images and the outline width gesture and shows
// the one the paper should show.
#include "editor_photo_item.h"

#include "app/tessivo_store.h"
#include "live_interactions.h"

namespace tessivo {

EditorPhotoItem::EditorPhotoItem(QQuickItem* parent) : CachedImageItem(parent) {}

// Every connection from the old store to this item is dropped before the new store is taken, so a
// replaced store can no longer call choose.
void EditorPhotoItem::setStore(TessivoStore* store) {
    if (store == store_) return;
    if (store_) disconnect(store_, nullptr, this, nullptr);
    store_ = store;
    if (store_) {
        // Each of these store signals can change which image wins in choose, so any one of them
        // re-runs the whole choice.
        for (auto signal : {&TessivoStore::showOriginalImageChanged, &TessivoStore::editorPreviewImageChanged,
                            &TessivoStore::subjectStrokePreviewBaseImageChanged, &TessivoStore::previewSourceImageChanged,
                            &TessivoStore::sourceImageChanged})
            connect(store_, signal, this, &EditorPhotoItem::choose);
    }
    emit storeChanged();
    // Choosing at once shows the new store's image without waiting for its next signal. With a
    // null store the item gets a null image and an empty role.
    choose();
}

void EditorPhotoItem::setStrokeWidthInteraction(StrokeWidthInteraction* interaction) {
    if (interaction == interaction_) return;
    if (interaction_) disconnect(interaction_, nullptr, this, nullptr);
    interaction_ = interaction;
    // changed covers both isActive and isAwaitingSubjectCommit, the two flags that choose reads
    // from the interaction.
    if (interaction_) connect(interaction_, &StrokeWidthInteraction::changed, this, &EditorPhotoItem::choose);
    emit strokeWidthInteractionChanged();
    choose();
}

void EditorPhotoItem::choose() {
    QImage image;
    QString role;
    if (store_) {
        // The base image holds from the start of a drag until the commit is handed over. After
        // awaitSubjectCommit, isActive is false but isAwaitingSubjectCommit is true, so the base
        // still wins.
        const bool outlineGesture =
            interaction_ && (interaction_->isActive() || interaction_->isAwaitingSubjectCommit());
        // Comparing with the original outranks the gesture: the preview is shown even during an
        // outline drag.
        if (store_->showOriginalImage() && !store_->editorPreviewImage().isNull()) {
            image = store_->editorPreviewImage();
            role = QStringLiteral("preview");
        } else if (!store_->showOriginalImage() && outlineGesture && !store_->subjectStrokePreviewBaseImage().isNull()) {
            image = store_->subjectStrokePreviewBaseImage();
            role = QStringLiteral("strokePreviewBase");
        } else if (!store_->editorPreviewImage().isNull()) {
            image = store_->editorPreviewImage();
            role = QStringLiteral("preview");
        } else if (!store_->previewSourceImage().isNull()) {
            image = store_->previewSourceImage();
            role = QStringLiteral("previewSource");
        } else if (!store_->sourceImage().isNull()) {
            image = store_->sourceImage();
            role = QStringLiteral("source");
        }
    }
    // The role is stored before setImage, so a handler of imageChanged reads the role that matches
    // the new image.
    role_ = role;
    setImage(image);  // emits imageChanged only when the image differs
}

}  // namespace tessivo
