// SPDX-License-Identifier: GPL-3.0-or-later
// Painting of ArtworkItem: the asset rasterised at the item's pixel size, tinted and clipped.
#include "artwork_item.h"

#include "render/assets/assets.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

namespace tessivo {

// Item antialiasing is switched on so that the rounded clip path set in paint has smooth edges.
ArtworkItem::ArtworkItem(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void ArtworkItem::setName(const QString& name) {
    if (name_ == name) return;
    name_ = name;
    emit nameChanged();
    update();
}

void ArtworkItem::setTint(const QColor& tint) {
    if (tint_ == tint) return;
    tint_ = tint;
    emit tintChanged();
    update();
}

void ArtworkItem::setClipRect(const QRectF& rect) {
    if (clipRect_ == rect) return;
    clipRect_ = rect;
    emit clipRectChanged();
    update();
}

void ArtworkItem::setClipRadius(qreal radius) {
    // qFuzzyCompare is relative and breaks down at zero, so both sides are shifted by 1; setting
    // the radius to the value it already has then emits nothing and schedules no repaint.
    if (qFuzzyCompare(clipRadius_ + 1, radius + 1)) return;
    clipRadius_ = radius;
    emit clipRadiusChanged();
    update();
}

void ArtworkItem::paint(QPainter* painter) {
    // Without a name or an area there is nothing to rasterise, and nothing is drawn.
    if (name_.isEmpty() || width() <= 0 || height() <= 0) return;
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // The asset is rasterised at device pixels: a 100×40 item on a window with ratio 2.0 asks for
    // 200×80, and qMax keeps each side at least 1 pixel for a sliver of an item.
    const QSize pixels(qMax(1, qRound(width() * dpr)), qMax(1, qRound(height() * dpr)));
    QImage image = Assets::image(name_, pixels);
    if (image.isNull()) return;
    // A fully transparent tint keeps the image's own colours; otherwise SourceIn over a
    // premultiplied copy keeps each pixel's alpha and replaces its colour with the tint.
    if (tint_.alpha() > 0) {
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter tinter(&image);
        tinter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tinter.fillRect(image.rect(), tint_);
    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);
    if (!clipRect_.isEmpty()) {
        QPainterPath clip;
        clip.addRoundedRect(clipRect_, clipRadius_, clipRadius_);
        painter->setClipPath(clip);
    }
    // The device-pixel image goes into the item's logical rectangle, so the painter scales it back
    // down by the ratio.
    painter->drawImage(QRectF(0, 0, width(), height()), image);
}

}  // namespace tessivo
