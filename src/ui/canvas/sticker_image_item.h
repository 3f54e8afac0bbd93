#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// One placed sticker's image on the canvas: a texture made once per image (keyed by the image's
// cache key) and stretched over the item, so moving, scaling and turning a sticker only changes
// the item's geometry and transform, never its pixels.
#include "canvas_controller.h"

#include <QImage>
#include <QPointer>
#include <QQuickItem>

namespace tessivo {

class StickerImageItem : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(tessivo::CanvasController* controller READ controller WRITE setController NOTIFY sourceChanged)
    Q_PROPERTY(QString stickerId READ stickerId WRITE setStickerId NOTIFY sourceChanged)
    // The identity of the image to show; a change makes the item fetch the image again.
    Q_PROPERTY(qint64 imageKey READ imageKey WRITE setImageKey NOTIFY sourceChanged)
public:
    explicit StickerImageItem(QQuickItem* parent = nullptr);
    CanvasController* controller() const { return controller_; }
    void setController(CanvasController* controller);
    QString stickerId() const { return stickerId_; }
    void setStickerId(const QString& id);
    qint64 imageKey() const { return imageKey_; }
    void setImageKey(qint64 key);

signals:
    void sourceChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;

private:
    void refresh();

    QPointer<CanvasController> controller_;
    QString stickerId_;
    qint64 imageKey_ = 0;
    QImage image_;
    qint64 uploadedKey_ = 0;
};

}  // namespace tessivo
