// SPDX-License-Identifier: GPL-3.0-or-later
// The entity brush item: pointer handling, the store calls of a stroke and the trail drawing.
#include "entity_brush.h"

#include "app/tessivo_store.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

namespace tessivo {

const QColor EntityBrush::trailColor = QColor::fromRgbF(0.52f, 0.90f, 0.64f, 0.62f);

EntityBrush::EntityBrush(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptTouchEvents(true);
    setAntialiasing(true);
}

void EntityBrush::setStore(TessivoStore* store) {
    if (store_ == store) return;
    cancelStroke();
    store_ = store;
    emit storeChanged();
}

void EntityBrush::setCanvasSize(QSizeF size) {
    if (size == canvasSize_) return;
    canvasSize_ = size;
    emit canvasSizeChanged();
}

void EntityBrush::setCropOffset(QSizeF offset) {
    if (offset == cropOffset_) return;
    cropOffset_ = offset;
    emit cropOffsetChanged();
}

void EntityBrush::drawTrail(QPainter& painter, const QPolygonF& trail, const QRectF& dirty) {
    if (trail.isEmpty()) return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(trailColor, trailWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (trail.size() == 1) return painter.drawPoint(trail.first());
    if (dirty.isNull()) return painter.drawPolyline(trail);
    // Runs of consecutive segments whose stroke reaches the dirty rectangle, each drawn as one
    // polyline so its joins stay round.
    const double reach = trailWidth / 2 + 1;
    const QRectF area = dirty.adjusted(-reach, -reach, reach, reach);
    qsizetype runStart = -1;
    for (qsizetype i = 1; i <= trail.size(); ++i) {
        bool touches = false;
        if (i < trail.size()) {
            const QPointF a = trail[i - 1], b = trail[i];
            touches = area.intersects(QRectF(QPointF(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                                             QPointF(std::max(a.x(), b.x()), std::max(a.y(), b.y())))
                                          .adjusted(-0.01, -0.01, 0.01, 0.01));
        }
        if (touches && runStart < 0) runStart = i - 1;
        if (!touches && runStart >= 0) {
            painter.drawPolyline(trail.constData() + runStart, int(i - runStart));
            runStart = -1;
        }
    }
}

void EntityBrush::paint(QPainter* painter) {
    // The item repaints only what `update(rect)` marked; the painter is clipped to it.
    drawTrail(*painter, accumulator_.trail(), painter->clipBoundingRect());
}

// ---- Stroke ---------------------------------------------------------------------------------------

void EntityBrush::press(QPointF location) {
    // On a canvas that has not been laid out yet every sample would be (0, 0): ignore the stroke.
    if (!store_ || !EntityBrushStrokeAccumulator::isUsableCanvas(canvasSize_)) return;
    pressLocation_ = location;
}

void EntityBrush::change(QPointF location) {
    if (!pressLocation_ || !store_) return;
    bool starts = false;
    const QList<QPointF>& samples = accumulator_.addChange(*pressLocation_, location, canvasSize_, cropOffset_, &starts);
    if (starts) {
        store_->beginEntityBrushStroke();
        emit isStrokingChanged();
    }
    accumulator_.noteHit(store_->applyEntityBrush(samples));
    const double margin = trailWidth / 2 + 2;
    update(accumulator_.lastTrailChange().adjusted(-margin, -margin, margin, margin).toAlignedRect());
}

void EntityBrush::release(QPointF location) {
    if (!pressLocation_) return;
    // A tap, or a last position no move reported: one more change ending at the release point.
    if (accumulator_.lastLocation() != location) change(location);
    pressLocation_.reset();
    const bool hit = accumulator_.didHitSubject();
    if (!hit && store_ && accumulator_.isStroking())
        store_->identifyEntitiesAtPoints(accumulator_.missPoints(location, canvasSize_, cropOffset_));
    const bool wasStroking = accumulator_.isStroking();
    accumulator_.reset();
    update();
    if (wasStroking) {
        emit isStrokingChanged();
        emit strokeEnded(hit);
    }
}

// A stroke taken away by the system (another item grabbed the pointer): it ends without a miss.
void EntityBrush::cancelStroke() {
    pressLocation_.reset();
    touchId_ = -1;
    if (!accumulator_.isStroking()) return;
    accumulator_.reset();
    update();
    emit isStrokingChanged();
}

// ---- Pointer events ---------------------------------------------------------------------------------

void EntityBrush::mousePressEvent(QMouseEvent* event) {
    if (pressLocation_) return event->accept();
    press(event->position());
    event->accept();
}

void EntityBrush::mouseMoveEvent(QMouseEvent* event) {
    if (touchId_ < 0) change(event->position());
    event->accept();
}

void EntityBrush::mouseReleaseEvent(QMouseEvent* event) {
    if (touchId_ < 0) release(event->position());
    event->accept();
}

void EntityBrush::mouseUngrabEvent() {
    if (touchId_ < 0) cancelStroke();
}

void EntityBrush::touchEvent(QTouchEvent* event) {
    // The first finger draws; further fingers are ignored until it lifts.
    for (const QEventPoint& point : event->points()) {
        if (touchId_ < 0 && point.state() == QEventPoint::Pressed && !pressLocation_) {
            touchId_ = point.id();
            press(point.position());
            if (!pressLocation_) touchId_ = -1;
            continue;
        }
        if (point.id() != touchId_) continue;
        if (point.state() == QEventPoint::Updated)
            change(point.position());
        else if (point.state() == QEventPoint::Released) {
            touchId_ = -1;
            release(point.position());
        }
    }
    event->accept();
}

void EntityBrush::touchUngrabEvent() { cancelStroke(); }

}  // namespace tessivo
