#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The caption drawn on the canvas while the preview leaves it out (the text tool). It is laid
// out at the photo's own size with the composition's caption code and scaled onto the canvas, so
// the lines break exactly where the saved image breaks them.
#include "canvas_controller.h"

#include <QPointer>
#include <QQuickPaintedItem>

namespace tessivo {

class CaptionItem : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(tessivo::CanvasController* controller READ controller WRITE setController NOTIFY inputsChanged)
    Q_PROPERTY(bool live READ live WRITE setLive NOTIFY inputsChanged)
public:
    explicit CaptionItem(QQuickItem* parent = nullptr);
    CanvasController* controller() const { return controller_; }
    void setController(CanvasController* controller);
    bool live() const { return live_; }
    void setLive(bool live);
    void paint(QPainter* painter) override;

signals:
    void inputsChanged();

private:
    QPointer<CanvasController> controller_;
    bool live_ = false;
};

}  // namespace tessivo
