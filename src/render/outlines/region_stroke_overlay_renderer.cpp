// SPDX-License-Identifier: GPL-3.0-or-later
// The region outline render key (every real by its bits), the regions that get an outline, and
// drawing the overlays one render at a time.
#include "region_stroke_overlay_renderer.h"

#include "outlines.h"
#include "render/layers/regions.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <bit>
#include <cmath>

namespace tessivo {

namespace {

// The exact bit pattern: 0.0 and -0.0 give different keys, while a NaN equals itself here although
// it does not as a double.
quint64 bits(double v) { return std::bit_cast<quint64>(v); }

// False for zero, negatives, NaN and infinities.
bool positive(double v) { return v > 0 && std::isfinite(v); }

}  // namespace

// The crop fields hold the offset's x and y. Regions keep their given order, so the same regions
// reordered make a different key.
RegionStrokeRenderKey RegionStrokeRenderKey::make(const QList<ColorRegion>& regions, QSizeF canvas, QPointF cropOffset,
                                                  QSizeF frame, double displayScale) {
    RegionStrokeRenderKey key;
    key.canvasWidth = bits(canvas.width());
    key.canvasHeight = bits(canvas.height());
    key.cropWidth = bits(cropOffset.x());
    key.cropHeight = bits(cropOffset.y());
    key.frameWidth = bits(frame.width());
    key.frameHeight = bits(frame.height());
    key.displayScale = bits(displayScale);
    key.regions.reserve(regions.size());
    for (const ColorRegion& r : regions)
        key.regions.append({r.id, r.shape, r.strokeStyle, bits(r.center.x()), bits(r.center.y()), bits(r.size.width()),
                            bits(r.size.height()), bits(r.rotation), bits(r.strokeWidth), r.showStroke});
    return key;
}

// Keeps input order; render itself checks only the style, not showStroke.
QList<ColorRegion> regionsWithStroke(const QList<ColorRegion>& regions) {
    QList<ColorRegion> out;
    for (const ColorRegion& r : regions)
        if (r.showStroke && r.strokeStyle != EditorStrokeStyle::none) out.append(r);
    return out;
}

RegionStrokeOverlayRenderer::RegionStrokeOverlayRenderer() = default;

// Waits for queued jobs, which capture this, before the mutex and executor are destroyed.
RegionStrokeOverlayRenderer::~RegionStrokeOverlayRenderer() { executor_.waitForIdle(); }

std::optional<RegionStrokeOverlayRenderer::OverlayMap> RegionStrokeOverlayRenderer::render(
    const QList<ColorRegion>& regions, QSizeF canvas, QPointF cropOffset, QSizeF frame, double displayScale,
    const CancellationToken& cancel) {
    // Serialises direct calls with those made from renderAsync.
    std::lock_guard lock(mutex_);
    if (cancel.isCancelled()) return std::nullopt;
    const double scale = positive(displayScale) ? displayScale : 1.0;
    OverlayMap overlays;
    for (const ColorRegion& region : regions) {
        if (cancel.isCancelled()) return std::nullopt;
        if (region.strokeStyle == EditorStrokeStyle::none) continue;
        // The check does not depend on the region, so a bad canvas or frame yields an empty map
        // rather than none.
        if (!positive(canvas.width()) || !positive(canvas.height()) || !positive(frame.width()) ||
            !positive(frame.height()))
            continue;
        // Frame 800 × 600 at scale 1.5 gives 1200 × 900 pixels; sides round up and are at least 1.
        const QSize pixels(std::max(1, int(std::ceil(frame.width() * scale))),
                           std::max(1, int(std::ceil(frame.height() * scale))));
        // 1 << 28 is 268,435,456 pixels, four bytes each in this format.
        if (qint64(pixels.width()) * pixels.height() > (qint64(1) << 28)) continue;  // absurd sizes
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) continue;
        // With this ratio the painter works in frame units; the translation below moves canvas
        // coordinates by the crop offset into the frame.
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.translate(-cropOffset.x(), -cropOffset.y());
        const QPainterPath path = regionPath(QRectF(0, 0, canvas.width(), canvas.height()), region);
        drawRegionStroke(path, region.strokeStyle, painter, region.strokeWidth, canvas.width(), canvas.height(), cancel);
        painter.end();
        // A cancel during any region discards every overlay made so far.
        if (cancel.isCancelled()) return std::nullopt;
        // Regions sharing an id keep the last one's image.
        overlays.insert(region.id, image);
    }
    return overlays;
}

void RegionStrokeOverlayRenderer::renderAsync(const QList<ColorRegion>& regions, QSizeF canvas, QPointF cropOffset,
                                              QSizeF frame, double displayScale, const CancellationToken& cancel,
                                              QObject* context, std::function<void(const OverlayMap&)> done) {
    executor_.submit([this, regions, canvas, cropOffset, frame, displayScale, cancel, context = QPointer(context),
                      done = std::move(done)] {
        auto overlays = render(regions, canvas, cropOffset, frame, displayScale, cancel);
        if (!overlays || cancel.isCancelled()) return;
        // Posted to the application and checked there: the context may be destroyed on the main
        // thread at any moment, so this thread touches only the guard.
        postToMain([context, overlays = std::move(*overlays), cancel, done] {
            // Runs on the main thread; the guard is read only here, so a context destroyed
            // meanwhile gets no call.
            if (context && !cancel.isCancelled()) done(overlays);
        });
    });
}

}  // namespace tessivo
