#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The live camera picture: the newest frame of the camera controller uploaded as a texture and
// drawn by aspect fill (the filtered preview when one is shown, else the live frame). A tap focuses
// the camera at that point of the picture and reports the tap; a pinch (two fingers on the
// screen, or a touchpad's pinch), or Ctrl with the mouse wheel on a desktop, zooms. QML's VideoOutput draws nothing under the software scene graph,
// hence this item.
#include "camera/camera_controller.h"

#include <QPointer>
#include <QQuickItem>
#include <QTimer>

namespace tessivo {

class CameraPreviewItem : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(tessivo::CameraController* camera READ camera WRITE setCamera NOTIFY cameraChanged)
    Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY pictureChanged)
public:
    // The zoom one notch of Ctrl + wheel gives (about fifteen notches from 1× to 4×).
    static constexpr double wheelNotchZoom = 1.1;

    explicit CameraPreviewItem(QQuickItem* parent = nullptr);

    CameraController* camera() const { return camera_; }
    void setCamera(CameraController* camera);
    bool hasPicture() const { return !picture().isNull(); }
    QImage picture() const;
    // The part of the picture aspect fill shows in an item of this size.
    static QRectF aspectFillSource(const QSizeF& picture, const QSizeF& item);

signals:
    void cameraChanged();
    void pictureChanged();
    // A tap at this location of the item (clamped into it).
    void tapped(QPointF location);

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void touchEvent(QTouchEvent* event) override;
    bool event(QEvent* event) override;

private:
    void tapAt(QPointF location);
    // One step of a wheel or touchpad zoom: the gesture's scale times `factor`.
    void zoomBy(double factor);

    QPointer<CameraController> camera_;
    QList<QMetaObject::Connection> connections_;
    qint64 uploadedKey_ = 0;
    // The first frame the camera sends after this item appeared is marked in the trace
    // ("CameraLive": the moment the user sees the camera live).
    bool frameArrived_ = false;
    bool liveMarked_ = false;
    QPointF pressAt_;
    // Ctrl + wheel or touchpad zoom: one gesture while the steps come, ended after a short pause.
    bool wheelGesture_ = false;
    double wheelScale_ = 1.0;
    QTimer wheelEnd_;
    // Pinch: distance between two touch points when the pinch began.
    double pinchStartDistance_ = 0;
};

// An image from C++ (a QImage property), keyed by its cache key so it is uploaded only when it
// changes; stretched or drawn by aspect fill.
class CameraImageItem : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(bool aspectFill READ aspectFill WRITE setAspectFill NOTIFY aspectFillChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged)
public:
    explicit CameraImageItem(QQuickItem* parent = nullptr);
    const QImage& image() const { return image_; }
    void setImage(const QImage& image);
    bool aspectFill() const { return aspectFill_; }
    void setAspectFill(bool value);
    bool hasImage() const { return !image_.isNull(); }

signals:
    void imageChanged();
    void aspectFillChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;

private:
    QImage image_;
    bool aspectFill_ = true;
    qint64 uploadedKey_ = 0;
};

// Registers the camera's types for QML (module "Tessivo.Types").
void registerCameraTypes();

}  // namespace tessivo
