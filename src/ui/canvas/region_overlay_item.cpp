// SPDX-License-Identifier: GPL-3.0-or-later
// Live colour regions: colour cut-outs clipped to each region's rotated shape, the mono photo
// under them when no subject keeps its colour, and the outlines rendered off the main thread.
#include "region_overlay_item.h"

#include "app/tessivo_store.h"
#include "canvas_controller.h"
#include "render/composition/image_composer.h"
#include "render/layers/regions.h"
#include "ui/editor/live_interactions.h"

#include <QPainter>
#include <QQuickWindow>

namespace tessivo {

RegionOverlayItem::RegionOverlayItem(QQuickItem* parent) : QQuickPaintedItem(parent) {}

// Cancels any outline render still running when the item is destroyed.
RegionOverlayItem::~RegionOverlayItem() { outlineCancel_.cancel(); }

void RegionOverlayItem::setController(CanvasController* controller) {
    if (controller_ == controller) return;
    // Drops every connection from the old controller to this item, including the store-change
    // handler.
    if (controller_) disconnect(controller_, nullptr, this, nullptr);
    controller_ = controller;
    if (controller) {
        connect(controller, &CanvasController::displayedObjectsChanged, this, &RegionOverlayItem::refresh);
        connect(controller, &CanvasController::geometryChanged, this, &RegionOverlayItem::refresh);
        // Store signals only change the pictures, not the outline geometry, so they just repaint;
        // a new store also refreshes the outlines.
        auto storeChanged = [this] {
            if (store_) disconnect(store_, nullptr, this, nullptr);
            store_ = controller_ ? controller_->store() : nullptr;
            if (store_) {
                for (auto signal : {&TessivoStore::editorFilteredSourceImageChanged, &TessivoStore::previewSourceImageChanged,
                                    &TessivoStore::subjectMaskChanged, &TessivoStore::nubraStyleChanged,
                                    &TessivoStore::showOriginalImageChanged})
                    connect(store_, signal, this, [this] { update(); });
            }
            refresh();
        };
        connect(controller, &CanvasController::storeChanged, this, storeChanged);
        // Run once right away to pick up the controller's current store.
        storeChanged();
    }
    emit inputsChanged();
}

void RegionOverlayItem::setStrokeWidthInteraction(StrokeWidthInteraction* interaction) {
    if (interaction_ == interaction) return;
    if (interaction_) disconnect(interaction_, nullptr, this, nullptr);
    interaction_ = interaction;
    // While the width slider moves, each change re-requests outlines at the live width.
    if (interaction) connect(interaction, &StrokeWidthInteraction::changed, this, &RegionOverlayItem::refresh);
    emit inputsChanged();
    refresh();
}

void RegionOverlayItem::setLive(bool live) {
    if (live_ == live) return;
    live_ = live;
    emit inputsChanged();
    refresh();
}

void RegionOverlayItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // Outlines are rendered at the item's size, so only a size change needs new ones; a pure move
    // does not.
    if (newGeometry.size() != oldGeometry.size()) refresh();
}

void RegionOverlayItem::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickPaintedItem::itemChange(change, value);
    // A new window or device pixel ratio changes the scale the outlines are rendered at.
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged) refresh();
}

void RegionOverlayItem::cancelOutlines() {
    outlineCancel_.cancel();
    // Clearing the key makes the next request render again even with unchanged inputs.
    outlineKey_.reset();
    if (!outlines_.isEmpty()) {
        outlines_.clear();
        emit outlinesChanged();
    }
}

void RegionOverlayItem::refresh() {
    // With nothing to show the outlines are dropped and a repaint clears the item, as paint draws
    // nothing in this state.
    if (!live_ || !controller_ || !controller_->isUsable() || width() < 1 || height() < 1) {
        cancelOutlines();
        update();
        return;
    }
    QList<ColorRegion> regions = controller_->displayedRegions();
    // While the outline width slider moves for some regions, they are drawn at the live width.
    if (interaction_ && interaction_->width() && !interaction_->regionIDs().isEmpty())
        for (auto& r : regions)
            if (interaction_->regionIDs().contains(r.id)) r.strokeWidth = *interaction_->width();
    // Requesting is cheap when nothing changed: requestOutlines returns early on an equal key.
    requestOutlines(regions);
    update();
}

void RegionOverlayItem::requestOutlines(const QList<ColorRegion>& regions) {
    const double scale = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSizeF canvas = controller_->canvasSize();
    const QPointF crop(controller_->cropOffset().width(), controller_->cropOffset().height());
    const QList<ColorRegion> stroked = regionsWithStroke(regions);
    // The key bundles every input of the render; an equal key means the current outlines, or the
    // render in flight, already match.
    const auto key = RegionStrokeRenderKey::make(stroked, canvas, crop, size(), scale);
    if (outlineKey_ == key) return;
    outlineKey_ = key;
    // The old render is cancelled and a fresh token taken, so a result arriving late from it fails
    // the check in the callback and is dropped.
    outlineCancel_.cancel();
    outlineCancel_ = CancellationToken();
    outlineToken_ = freshToken();
    // No region has a stroke: the outlines are cleared at once without starting a render.
    if (stroked.isEmpty()) {
        outlines_.clear();
        ++outlineGeneration_;
        emit outlinesChanged();
        return;
    }
    const Token token = outlineToken_;
    renderer_.renderAsync(stroked, canvas, crop, size(), scale, outlineCancel_, this,
                          [this, token](const RegionStrokeOverlayRenderer::OverlayMap& map) {
                              // Only the result of the newest request is kept.
                              if (token != outlineToken_) return;
                              outlines_ = map;
                              ++outlineGeneration_;
                              emit outlinesChanged();
                              update();
                          });
}

QImage RegionOverlayItem::colourImage(QSizeF pixelSize) {
    if (!store_) return {};
    const QImage source =
        store_->editorFilteredSourceImage().isNull() ? store_->previewSourceImage() : store_->editorFilteredSourceImage();
    const QSize size = pixelSize.toSize();
    if (source.isNull() || size.isEmpty()) return {};
    // The source's cache key mixed with the pixel size, so the resized copy is rebuilt when either
    // changes.
    const qint64 key = source.cacheKey() ^ (qint64(size.width()) << 40) ^ (qint64(size.height()) << 20);
    if (key != colourSourceKey_ || colour_.isNull()) {
        // The source is turned upright before it is resized to the target pixels.
        colour_ = ImageComposer::resizedArea(ImageComposer::normalizedOrientation(source), size);
        colourSourceKey_ = key;
    }
    return colour_;
}

QImage RegionOverlayItem::monoImage(const QImage& colour) {
    // Cached by the colour image's cache key; colourImage hands back the same image until it
    // rebuilds, so mono is rebuilt only after that.
    if (colour.cacheKey() != monoSourceKey_ || mono_.isNull()) {
        mono_ = ImageComposer::monochromeImage(colour);
        monoSourceKey_ = colour.cacheKey();
    }
    return mono_;
}

void RegionOverlayItem::paint(QPainter* painter) {
    if (!live_ || !controller_ || !store_ || !controller_->isUsable()) return;
    const QList<ColorRegion> regions = controller_->displayedRegions();
    if (regions.isEmpty()) return;
    const QSizeF canvas = controller_->canvasSize();
    // The whole image shifted by the crop: crop (100, 0) and canvas 400 × 200 give the rectangle
    // (-100, 0, 400 × 200).
    const QRectF canvasRect(-controller_->cropOffset().width(), -controller_->cropOffset().height(), canvas.width(),
                            canvas.height());
    const double scale = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Colour keep as the composition does it: off under a subject style and for the original.
    const bool colourKeep = !store_->isNubraStyleActive() && !store_->showOriginalImage();
    QImage colour;
    if (colourKeep) {
        // Colour is made in device pixels: a 400 × 200 canvas at ratio 2 asks for 800 × 400.
        colour = colourImage(canvas * scale);
        // Regions alone: the preview (drawn without them) is in colour, so the mono photo goes under.
        if (!colour.isNull() && store_->subjectMask().isNull()) painter->drawImage(canvasRect, monoImage(colour));
    }
    painter->setRenderHint(QPainter::Antialiasing);
    for (const auto& region : regions) {
        if (!colour.isNull()) {
            QPainterPath path = regionPath(canvasRect, region);
            // Winding fill keeps overlapping parts of a region's shape filled instead of
            // cancelling out.
            path.setFillRule(Qt::WindingFill);
            // save and restore keep each region's clip from narrowing the next one.
            painter->save();
            painter->setClipPath(path);
            painter->drawImage(canvasRect, colour);
            painter->restore();
        }
        // Outlines are keyed by region id; a region without one gives a null image and is skipped,
        // and each outline covers the whole item as it was rendered at the item's size.
        const QImage outline = outlines_.value(region.id);
        if (!outline.isNull()) painter->drawImage(boundingRect(), outline);
    }
}

}  // namespace tessivo
