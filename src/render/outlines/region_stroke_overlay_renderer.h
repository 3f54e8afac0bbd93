#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Live region outlines for the editor canvas: one transparent overlay per outlined region at the
// display scale, keyed so that an unchanged set is not drawn again, rendered on the renderer's own
// thread.
#include "core/tasks.h"
#include "document/types.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QUuid>
#include <functional>
#include <mutex>
#include <optional>

namespace tessivo {

// Identity of one set of live region outlines: every real as its exact 64-bit pattern, so any
// change of an input, however small, makes a different key.
struct RegionStrokeRenderKey {
    struct Region {
        QUuid id;
        SelectiveShape shape = SelectiveShape::shape1;
        EditorStrokeStyle strokeStyle = EditorStrokeStyle::none;
        quint64 centerX = 0, centerY = 0, width = 0, height = 0, rotation = 0, strokeWidth = 0;
        bool showStroke = false;
        bool operator==(const Region&) const = default;
    };
    quint64 canvasWidth = 0, canvasHeight = 0;
    quint64 cropWidth = 0, cropHeight = 0;  // the crop offset's two components
    quint64 frameWidth = 0, frameHeight = 0;
    quint64 displayScale = 0;
    QList<Region> regions;
    bool operator==(const RegionStrokeRenderKey&) const = default;

    static RegionStrokeRenderKey make(const QList<ColorRegion>& regions, QSizeF canvas, QPointF cropOffset, QSizeF frame,
                                      double displayScale);
};

// The regions that get a live outline: outline on and a style other than none.
QList<ColorRegion> regionsWithStroke(const QList<ColorRegion>& regions);

// Draws region outlines as transparent overlay images of the visible frame, one render at a time.
class RegionStrokeOverlayRenderer {
public:
    using OverlayMap = QHash<QUuid, QImage>;

    RegionStrokeOverlayRenderer();
    ~RegionStrokeOverlayRenderer();

    // One overlay per region (style not none, all sizes positive), frame-sized at the display
    // scale, keyed by region id; none when cancelled. Serialised with every other render here.
    std::optional<OverlayMap> render(const QList<ColorRegion>& regions, QSizeF canvas, QPointF cropOffset, QSizeF frame,
                                     double displayScale, const CancellationToken& cancel = CancellationToken::none());

    // The same on the renderer's own thread; `done` runs on the context's thread unless the
    // render was cancelled or the context is gone.
    void renderAsync(const QList<ColorRegion>& regions, QSizeF canvas, QPointF cropOffset, QSizeF frame,
                     double displayScale, const CancellationToken& cancel, QObject* context,
                     std::function<void(const OverlayMap&)> done);

private:
    std::mutex mutex_;
    SerialExecutor executor_{QStringLiteral("tessivo.region-stroke-overlay")};
};

}  // namespace tessivo
