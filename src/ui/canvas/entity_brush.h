#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The entity brush: an item over the photo window that turns a finger or mouse stroke into
// samples for the store's subject selection, draws the trail, and hands a stroke that touched no
// known subject to identification when it ends. It handles press, move and release itself, so a
// tap without movement still counts as a change of zero length.
#include "app/tessivo_store.h"
#include "entity_brush_stroke_accumulator.h"

#include <QPointer>
#include <QQuickPaintedItem>

namespace tessivo {

class EntityBrush : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(tessivo::TessivoStore* store READ store WRITE setStore NOTIFY storeChanged)
    // Size of the aspect-filled image and how much of it is cut off left and top (design points).
    Q_PROPERTY(QSizeF canvasSize READ canvasSize WRITE setCanvasSize NOTIFY canvasSizeChanged)
    Q_PROPERTY(QSizeF cropOffset READ cropOffset WRITE setCropOffset NOTIFY cropOffsetChanged)
    Q_PROPERTY(bool isStroking READ isStroking NOTIFY isStrokingChanged)
public:
    static constexpr double trailWidth = 18;
    static const QColor trailColor;

    explicit EntityBrush(QQuickItem* parent = nullptr);

    TessivoStore* store() const { return store_; }
    void setStore(TessivoStore* store);
    QSizeF canvasSize() const { return canvasSize_; }
    void setCanvasSize(QSizeF size);
    QSizeF cropOffset() const { return cropOffset_; }
    void setCropOffset(QSizeF offset);
    bool isStroking() const { return accumulator_.isStroking(); }
    const EntityBrushStrokeAccumulator& accumulator() const { return accumulator_; }

    void paint(QPainter* painter) override;

    // Draws the parts of a trail that reach into `dirty` with the brush's pen (shared with the
    // benchmark); a null rectangle draws all of it. A long stroke redraws only its newest piece.
    static void drawTrail(QPainter& painter, const QPolygonF& trail, const QRectF& dirty = QRectF());

signals:
    void storeChanged();
    void canvasSizeChanged();
    void cropOffsetChanged();
    void isStrokingChanged();
    // A stroke ended; `hitSubject` tells whether it touched a known subject.
    void strokeEnded(bool hitSubject);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;
    void touchEvent(QTouchEvent* event) override;
    void touchUngrabEvent() override;

private:
    void press(QPointF location);
    void change(QPointF location);
    void release(QPointF location);
    void cancelStroke();

    QPointer<TessivoStore> store_;
    QSizeF canvasSize_;
    QSizeF cropOffset_;
    EntityBrushStrokeAccumulator accumulator_;
    std::optional<QPointF> pressLocation_;  // the stroke's start while a finger or button is down
    int touchId_ = -1;
};

}  // namespace tessivo
