#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// EditorPhotoItem, the editor's photo on the paper, choosing which of the store's images to show
// for the current gesture.
#include "app/tessivo_store.h"
#include "cached_image_item.h"
#include "live_interactions.h"

#include <QPointer>

namespace tessivo {

// The photo on the editor's paper: the store's current image, aspect-filled into the photo window.
// It picks, in this order: the editor preview while the unedited photo is compared (the preview
// is then rendered unedited); the stroke-preview base image while an outline width gesture is
// active or awaiting its subject commit (the live outline is drawn over it); the editor preview;
// the preview source; the source image.
class EditorPhotoItem : public CachedImageItem {
    Q_OBJECT
    Q_PROPERTY(tessivo::TessivoStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(tessivo::StrokeWidthInteraction* strokeWidthInteraction READ strokeWidthInteraction WRITE
                   setStrokeWidthInteraction NOTIFY strokeWidthInteractionChanged)
    // Which image is shown: "preview", "strokePreviewBase", "previewSource", "source" or "" (tests).
    Q_PROPERTY(QString imageRole READ imageRole NOTIFY imageChanged)
public:
    explicit EditorPhotoItem(QQuickItem* parent = nullptr);

    TessivoStore* store() const { return store_; }
    void setStore(TessivoStore* store);
    StrokeWidthInteraction* strokeWidthInteraction() const { return interaction_; }
    void setStrokeWidthInteraction(StrokeWidthInteraction* interaction);
    QString imageRole() const { return role_; }

signals:
    void storeChanged();
    void strokeWidthInteractionChanged();

private:
    void choose();

    QPointer<TessivoStore> store_;
    QPointer<StrokeWidthInteraction> interaction_;
    QString role_;
};

}  // namespace tessivo
