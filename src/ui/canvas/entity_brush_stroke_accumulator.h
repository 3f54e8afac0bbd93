#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The state of one entity brush stroke: the finger's path turned into evenly spaced samples
// normalised to the photo, and the thinned-out trail drawn on screen. Plain C++, no Qt Quick, so
// it can be tested and measured on its own. Buffers keep their capacity between strokes, so a move
// in a long stroke allocates nothing.
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QSizeF>
#include <optional>

namespace tessivo {

class EntityBrushStrokeAccumulator {
public:
    // Samples lie at most this far apart along the path (design points).
    static constexpr double sampleSpacing = 8;
    // Trail points lie at least this far apart (design points).
    static constexpr double trailSpacing = 6;

    EntityBrushStrokeAccumulator();

    // A point of the overlay (the photo window) as a fraction of the aspect-filled image, each
    // axis clamped to 0 … 1. `cropOffset` is how much of the image is cut off left and top.
    // Canvases with a side below 1 point give (0, 0); callers ignore strokes on such canvases.
    static QPointF normalized(QPointF overlayPoint, QSizeF canvasSize, QSizeF cropOffset);
    // Both sides at least 1 point: strokes on anything smaller are ignored.
    static bool isUsableCanvas(QSizeF canvasSize);

    bool isStroking() const { return lastLocation_.has_value(); }
    // The last finger position of the stroke (overlay coordinates); none between strokes.
    std::optional<QPointF> lastLocation() const { return lastLocation_; }
    // Adds the path from the last location (or `strokeStart` on the first change of a stroke) to
    // `location`. Returns the normalised samples of this segment, both ends included; the list is
    // reused by the next call. `startsStroke` tells whether this call began a new stroke.
    const QList<QPointF>& addChange(QPointF strokeStart, QPointF location, QSizeF canvasSize, QSizeF cropOffset,
                                    bool* startsStroke = nullptr);
    // The store's answer for the last segment: once a sample hit a subject, the stroke has hit.
    void noteHit(bool hit) { didHitSubject_ = didHitSubject_ || hit; }

    bool didHitSubject() const { return didHitSubject_; }
    // Every sample of the stroke so far, normalised.
    const QList<QPointF>& points() const { return points_; }
    // The trail in overlay coordinates.
    const QPolygonF& trail() const { return trail_; }
    // The last segment's samples (what `addChange` returned).
    const QList<QPointF>& segmentSamples() const { return segment_; }
    // The rectangle of the trail that the last change touched (overlay coordinates, no pen).
    QRectF lastTrailChange() const { return lastTrailChange_; }

    // The points a stroke that hit nothing hands to identification when the finger lifts at
    // `location`: all samples, or that single point when there are none.
    QList<QPointF> missPoints(QPointF location, QSizeF canvasSize, QSizeF cropOffset) const;

    // Back to idle, keeping the buffers' capacity.
    void reset();

private:
    std::optional<QPointF> lastLocation_;
    QList<QPointF> points_;
    QList<QPointF> segment_;
    QPolygonF trail_;
    QRectF lastTrailChange_;
    bool didHitSubject_ = false;
};

}  // namespace tessivo
