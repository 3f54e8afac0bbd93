#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The colour regions drawn live on the canvas while the preview leaves them out (the shape,
// sticker and stroke tools): each region shows the colour photo through its shape over the mono
// photo, and its outline comes from the region outline renderer in the background. Drafts of a
// running gesture are drawn instead of the stored regions, so a region follows the finger without
// a preview render.
#include "canvas_controller.h"
#include "core/tasks.h"
#include "render/outlines/region_stroke_overlay_renderer.h"

#include <QHash>
#include <QPointer>
#include <QQuickPaintedItem>
#include <optional>

namespace tessivo {

class RegionOverlayItem : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(tessivo::CanvasController* controller READ controller WRITE setController NOTIFY inputsChanged)
    Q_PROPERTY(tessivo::StrokeWidthInteraction* strokeWidthInteraction READ strokeWidthInteraction WRITE
                   setStrokeWidthInteraction NOTIFY inputsChanged)
    // On while the tool draws regions live; off draws nothing and cancels outline renders.
    Q_PROPERTY(bool live READ live WRITE setLive NOTIFY inputsChanged)
    // Outline renders applied so far (tests).
    Q_PROPERTY(int outlineGeneration READ outlineGeneration NOTIFY outlinesChanged)
public:
    explicit RegionOverlayItem(QQuickItem* parent = nullptr);
    ~RegionOverlayItem() override;

    CanvasController* controller() const { return controller_; }
    void setController(CanvasController* controller);
    StrokeWidthInteraction* strokeWidthInteraction() const { return interaction_; }
    void setStrokeWidthInteraction(StrokeWidthInteraction* interaction);
    bool live() const { return live_; }
    void setLive(bool live);
    int outlineGeneration() const { return outlineGeneration_; }

    void paint(QPainter* painter) override;

signals:
    void inputsChanged();
    void outlinesChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    // A new window or screen scale changes the outline images' pixel size.
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void refresh();
    void requestOutlines(const QList<ColorRegion>& regions);
    void cancelOutlines();
    // The colour photo at the item's pixel size over the whole canvas, and its mono version.
    QImage colourImage(QSizeF pixelSize);
    QImage monoImage(const QImage& colour);

    QPointer<CanvasController> controller_;
    QPointer<StrokeWidthInteraction> interaction_;
    QPointer<TessivoStore> store_;
    bool live_ = false;
    RegionStrokeOverlayRenderer renderer_;
    std::optional<RegionStrokeRenderKey> outlineKey_;
    CancellationToken outlineCancel_;
    Token outlineToken_;
    QHash<QUuid, QImage> outlines_;
    int outlineGeneration_ = 0;
    qint64 colourSourceKey_ = 0;
    QImage colour_;
    qint64 monoSourceKey_ = 0;
    QImage mono_;
};

}  // namespace tessivo
