// SPDX-License-Identifier: GPL-3.0-or-later
// The live camera picture item, the C++ image item of the camera screens and their registration.
#include "camera_preview_item.h"
#include "photo_picker_support.h"

#include "camera/camera_hand_over.h"
#include "camera/capture_sequence.h"
#include "camera/developing_timeline.h"
#include "camera/filter_thumbnails.h"
#include "core/log.h"

#include <QNativeGestureEvent>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QtQml>
#include <cmath>

namespace tessivo {

namespace {

// Updates (or makes) an image node showing `image` over `rect`, uploading only a new image.
QSGNode* imageNode(QQuickItem* item, QSGNode* old, const QImage& image, qint64& uploadedKey, bool aspectFill) {
    // Without an image or an item area there is nothing to draw. The node is dropped and the key
    // cleared, so the next image is uploaded afresh.
    if (image.isNull() || item->width() <= 0 || item->height() <= 0) {
        delete old;
        uploadedKey = 0;
        return nullptr;
    }
    // The old node can only be one this function made, so the cast holds.
    auto* node = static_cast<QSGImageNode*>(old);
    if (!node) {
        node = item->window()->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        // A fresh node has no texture yet, so zeroing the key forces the upload below.
        uploadedKey = 0;
    }
    // The texture is uploaded only when the image's cache key differs from the one last uploaded.
    // Repeated paints of the same frame reuse the texture.
    if (uploadedKey != image.cacheKey()) {
        node->setTexture(item->window()->createTextureFromImage(image));
        uploadedKey = image.cacheKey();
    }
    const QSizeF size = image.size();
    // With aspect fill only the centred part of the picture that covers the item is sampled.
    // Otherwise the whole image is stretched over the item.
    node->setSourceRect(aspectFill ? CameraPreviewItem::aspectFillSource(size, item->size()) : QRectF(QPointF(), size));
    node->setRect(item->boundingRect());
    return node;
}

}  // namespace

CameraPreviewItem::CameraPreviewItem(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents, true);
    setClip(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptTouchEvents(true);
    // Each zoom step restarts this timer. The wheel or touchpad gesture ends 250 ms after the last
    // step.
    wheelEnd_.setSingleShot(true);
    wheelEnd_.setInterval(250);
    connect(&wheelEnd_, &QTimer::timeout, this, [this] {
        wheelGesture_ = false;
        if (camera_) camera_->endZoomGesture();
    });
}

// Connections to the previous controller are dropped first, so its frames no longer repaint this
// item. Both frame signals mark that a frame has arrived, for the CameraLive trace mark, and
// refresh hasPicture.
void CameraPreviewItem::setCamera(CameraController* camera) {
    if (camera_ == camera) return;
    for (const auto& c : connections_) disconnect(c);
    connections_.clear();
    camera_ = camera;
    if (camera_) {
        const auto changed = [this] {
            frameArrived_ = true;
            update();
            emit pictureChanged();
        };
        connections_ << connect(camera_, &CameraController::liveFrameChanged, this, changed);
        connections_ << connect(camera_, &CameraController::filteredPreviewChanged, this, changed);
    }
    update();
    emit cameraChanged();
    emit pictureChanged();
}

QImage CameraPreviewItem::picture() const {
    if (!camera_) return {};
    // The filtered preview wins whenever the controller has one.
    return camera_->filteredPreview().isNull() ? camera_->liveFrame() : camera_->filteredPreview();
}

// The scale is the larger ratio, so the picture covers the item and the excess is cut evenly from
// both sides. For a 1920×1080 picture in a 400×400 item: scale = max(0.208, 0.370) = 0.370, shown
// = 1080×1080, result (420, 0, 1080, 1080). Empty sizes give the whole picture.
QRectF CameraPreviewItem::aspectFillSource(const QSizeF& picture, const QSizeF& item) {
    if (picture.isEmpty() || item.isEmpty()) return QRectF(QPointF(), picture);
    const double scale = std::max(item.width() / picture.width(), item.height() / picture.height());
    const QSizeF shown(item.width() / scale, item.height() / scale);
    return QRectF(QPointF((picture.width() - shown.width()) / 2, (picture.height() - shown.height()) / 2), shown);
}

QSGNode* CameraPreviewItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    QSGNode* node = imageNode(this, old, picture(), uploadedKey_, true);
    // liveMarked_ is never cleared, so the trace mark is set once per item. It is set only after a
    // frame signal has arrived, a node exists and the item is visible.
    if (node && frameArrived_ && !liveMarked_ && isVisible()) {
        liveMarked_ = true;
        signpostEvent("CameraLive");
    }
    return node;
}

void CameraPreviewItem::mousePressEvent(QMouseEvent* event) {
    pressAt_ = event->position();
    event->accept();
}

void CameraPreviewItem::mouseReleaseEvent(QMouseEvent* event) {
    // A release within 12 pixels of the press counts as a tap; longer drags do nothing.
    if (QLineF(pressAt_, event->position()).length() < 12) tapAt(event->position());
    event->accept();
}

void CameraPreviewItem::tapAt(QPointF location) {
    location = QPointF(std::clamp(location.x(), 0.0, width()), std::clamp(location.y(), 0.0, height()));
    const QImage shown = picture();
    if (camera_ && width() > 0 && height() > 0) {
        // Into the picture's own 0…1 space through the part aspect fill shows.
        const QRectF source = aspectFillSource(shown.isNull() ? size() : QSizeF(shown.size()), size());
        const QSizeF full = shown.isNull() ? size() : QSizeF(shown.size());
        // Example with the 1920×1080 picture in a 400×400 item: a tap at (200, 200) gives u = (420
        // + 0.5·1080) / 1920 = 0.5 and v = (0 + 0.5·1080) / 1080 = 0.5.
        const double u = (source.x() + location.x() / width() * source.width()) / full.width();
        const double v = (source.y() + location.y() / height() * source.height()) / full.height();
        camera_->focusAtShownPoint(u, v);
    }
    // The tap is reported even when there is no camera to focus.
    emit tapped(location);
}

void CameraPreviewItem::wheelEvent(QWheelEvent* event) {
    // Without Ctrl the wheel event is ignored, so it propagates to the items underneath.
    if (!(event->modifiers() & Qt::ControlModifier) || !camera_) {
        event->ignore();
        return;
    }
    // One notch of 120 gives a factor of 1.1, two give 1.21, and a notch back gives 1/1.1.
    zoomBy(std::pow(wheelNotchZoom, event->angleDelta().y() / 120.0));
    event->accept();
}

void CameraPreviewItem::zoomBy(double factor) {
    // Non-finite or non-positive factors would corrupt the running scale, so they are dropped.
    if (!camera_ || !std::isfinite(factor) || factor <= 0) return;
    // The first step begins a gesture at scale 1. Every later step multiplies into wheelScale_,
    // and the camera always receives the total since the gesture began.
    if (!wheelGesture_) {
        wheelGesture_ = true;
        wheelScale_ = 1.0;
        camera_->beginZoomGesture();
    }
    wheelScale_ *= factor;
    camera_->changeZoomGesture(wheelScale_);
    wheelEnd_.start();
}

bool CameraPreviewItem::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture && camera_) {
            // A step value of 0.05 becomes a factor of 1.05.
            zoomBy(1.0 + gesture->value());  // the value is the change of scale since the last step
            event->accept();
            return true;
        }
    }
    return QQuickItem::event(event);
}

void CameraPreviewItem::touchEvent(QTouchEvent* event) {
    const auto& points = event->points();
    // With two or more points, only the first two count. The pinch scale is their distance over
    // the distance at the start: starting at 100 px and now at 150 px gives 1.5.
    if (points.size() >= 2 && camera_) {
        const double distance = QLineF(points[0].position(), points[1].position()).length();
        const bool ending = event->type() == QEvent::TouchEnd || event->type() == QEvent::TouchCancel ||
                            points[0].state() == QEventPoint::Released || points[1].state() == QEventPoint::Released;
        // The pinch begins only with a positive distance, so the later division is never by zero.
        if (pinchStartDistance_ <= 0 && !ending && distance > 0) {
            pinchStartDistance_ = distance;
            camera_->beginZoomGesture();
        } else if (pinchStartDistance_ > 0 && ending) {
            pinchStartDistance_ = 0;
            camera_->endZoomGesture();
        } else if (pinchStartDistance_ > 0) {
            camera_->changeZoomGesture(distance / pinchStartDistance_);
        }
        event->accept();
        return;
    }
    // Dropping below two points while a pinch runs ends the zoom gesture.
    if (pinchStartDistance_ > 0 && camera_) {
        pinchStartDistance_ = 0;
        camera_->endZoomGesture();
    }
    // A single touch point ending is taken as a tap, with no distance check.
    if (points.size() == 1 && event->type() == QEvent::TouchEnd) tapAt(points[0].position());
    event->accept();
}

CameraImageItem::CameraImageItem(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents, true);
    setClip(true);
}

void CameraImageItem::setImage(const QImage& image) {
    // A new image with the same cache key and the same nullness changes nothing, so no repaint or
    // signal follows.
    if (image.cacheKey() == image_.cacheKey() && image.isNull() == image_.isNull()) return;
    image_ = image;
    update();
    emit imageChanged();
}

void CameraImageItem::setAspectFill(bool value) {
    if (aspectFill_ == value) return;
    aspectFill_ = value;
    update();
    emit aspectFillChanged();
}

QSGNode* CameraImageItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    return imageNode(this, old, image_, uploadedKey_, aspectFill_);
}

void registerCameraTypes() {
    // QML can use the app's controller but cannot create one.
    qmlRegisterUncreatableType<CameraController>("Tessivo.Types", 1, 0, "CameraController", "the app has one camera controller");
    qmlRegisterType<CaptureSequence>("Tessivo.Types", 1, 0, "CaptureSequence");
    qmlRegisterType<CameraHandOver>("Tessivo.Types", 1, 0, "CameraHandOver");
    qmlRegisterType<DevelopingTimeline>("Tessivo.Types", 1, 0, "DevelopingTimeline");
    qmlRegisterType<FilterThumbnails>("Tessivo.Types", 1, 0, "FilterThumbnails");
    qmlRegisterType<CameraPreviewItem>("Tessivo.Types", 1, 0, "CameraPreview");
    qmlRegisterType<CameraImageItem>("Tessivo.Types", 1, 0, "CameraImage");
    // The singleton receives the QML engine it is made for, in which it compiles the dialog check.
    qmlRegisterSingletonType<PhotoPickerSupport>("Tessivo.Types", 1, 0, "PhotoPickerSupport",
                                                 [](QQmlEngine* engine, QJSEngine*) -> QObject* { return new PhotoPickerSupport(engine); });
}

}  // namespace tessivo
