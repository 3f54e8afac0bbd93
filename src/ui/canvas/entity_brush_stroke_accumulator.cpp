// SPDX-License-Identifier: GPL-3.0-or-later
// Sampling, normalisation and trail thinning of entity brush strokes.
#include "entity_brush_stroke_accumulator.h"

#include <QRectF>
#include <algorithm>
#include <cmath>

namespace tessivo {

namespace {
// Starting capacities for the sample and trail buffers and for one segment.
constexpr int reservedPoints = 1024;
constexpr int reservedSegment = 64;

// A non-finite ratio becomes 0; anything else is clamped to 0 … 1.
double unitClamped(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }
}  // namespace

EntityBrushStrokeAccumulator::EntityBrushStrokeAccumulator() {
    points_.reserve(reservedPoints);
    segment_.reserve(reservedSegment);
    trail_.reserve(reservedPoints);
}

bool EntityBrushStrokeAccumulator::isUsableCanvas(QSizeF canvasSize) {
    return canvasSize.width() >= 1 && canvasSize.height() >= 1;
}

QPointF EntityBrushStrokeAccumulator::normalized(QPointF p, QSizeF canvasSize, QSizeF cropOffset) {
    // This guard also keeps the divisions below from dividing by zero.
    if (!isUsableCanvas(canvasSize)) return {0, 0};
    // For example p = (50, 20), crop (100, 0) and canvas 400 × 200 give (150 / 400, 20 / 200) =
    // (0.375, 0.1).
    return {unitClamped((p.x() + cropOffset.width()) / canvasSize.width()),
            unitClamped((p.y() + cropOffset.height()) / canvasSize.height())};
}

const QList<QPointF>& EntityBrushStrokeAccumulator::addChange(QPointF strokeStart, QPointF location, QSizeF canvasSize,
                                                              QSizeF cropOffset, bool* startsStroke) {
    const bool first = !lastLocation_.has_value();
    // The first change of a stroke clears what the previous stroke left behind, including the hit
    // flag.
    if (first) reset();
    if (startsStroke) *startsStroke = first;
    const QPointF from = first ? strokeStart : *lastLocation_;
    const QPointF delta = location - from;
    // A path 20 points long gives n = ceil(20 / 8) = 3, so four samples about 6.7 apart; a
    // zero-length tap gives n = 1 and two equal samples.
    const int n = std::max(1, int(std::ceil(std::hypot(delta.x(), delta.y()) / sampleSpacing)));

    segment_.clear();
    // The trail starts at the stroke's start point.
    if (trail_.isEmpty()) trail_.append(from);
    QPointF anchor = trail_.last();
    const qsizetype trailBefore = trail_.size();
    for (int j = 0; j <= n; ++j) {
        const QPointF p = from + delta * (double(j) / n);
        segment_.append(normalized(p, canvasSize, cropOffset));
        const QPointF d = p - anchor;
        // Squared lengths avoid a square root; points closer than trailSpacing to the last kept
        // trail point are dropped.
        if (d.x() * d.x() + d.y() * d.y() >= trailSpacing * trailSpacing) {
            trail_.append(p);
            anchor = p;
        }
    }
    // The part of the trail that changed: from the anchor before this change to the new points.
    const QPointF start = trail_[std::max<qsizetype>(0, trailBefore - 1)];
    double left = start.x(), right = start.x(), top = start.y(), bottom = start.y();
    for (qsizetype i = trailBefore; i < trail_.size(); ++i) {
        left = std::min(left, trail_[i].x());
        right = std::max(right, trail_[i].x());
        top = std::min(top, trail_[i].y());
        bottom = std::max(bottom, trail_[i].y());
    }
    // When no trail point was added, the rectangle has zero size at that last point.
    lastTrailChange_ = QRectF(QPointF(left, top), QPointF(right, bottom));
    // Each segment includes both of its ends, so every joining location appears twice in points_.
    points_.append(segment_);
    lastLocation_ = location;
    return segment_;
}

QList<QPointF> EntityBrushStrokeAccumulator::missPoints(QPointF location, QSizeF canvasSize, QSizeF cropOffset) const {
    // With no samples (no change was ever added) the lift point alone is normalised and handed on.
    if (!points_.isEmpty()) return points_;
    return {normalized(location, canvasSize, cropOffset)};
}

void EntityBrushStrokeAccumulator::reset() {
    lastLocation_.reset();
    points_.clear();  // Qt 6 keeps the capacity of an unshared list
    segment_.clear();
    trail_.clear();
    lastTrailChange_ = QRectF();
    didHitSubject_ = false;
}

}  // namespace tessivo
