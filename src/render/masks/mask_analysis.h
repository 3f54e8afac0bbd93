#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Mask geometry for outlines and Nubra: foreground bounds, growth by a chamfer distance,
// 8-connected parts, their traced and smoothed outlines with outward normals, and the caches of
// mask pixels and contours. Pure functions, safe on any thread and cancellable.
#include "core/tasks.h"
#include "render/composition/image_composer.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <optional>
#include <vector>

namespace tessivo {

// Normalised bounds of the mask's foreground pixels (value ≥ 128); (0, 0, 1, 1) when there are none.
QRectF maskBounds(const QImage& mask);
// Pixel box of the values at or above `minimum`; none when no value reaches it.
std::optional<QRect> maskPixelBox(const ImageComposer::MaskPixels& pixels, int minimum);

// Mask geometry: foreground, growth, connected parts and their smooth outer outlines. A pixel is
// foreground when its value is at least 128. Every operation is pure, safe on any thread, and
// returns an empty result when cancelled or given degenerate input.
// A lattice point at a pixel corner.
struct GridPoint {
    int x = 0;
    int y = 0;
    bool operator==(const GridPoint&) const = default;
};

// One unit-long directed pixel side.
struct ContourEdge {
    GridPoint start;
    GridPoint end;
    bool operator==(const ContourEdge&) const = default;
};

// One 8-connected part of the foreground.
struct MaskComponent {
    std::vector<int> pixels;  // y × width + x, in discovery order
    int minX = 0, minY = 0, maxX = 0, maxY = 0;  // inclusive pixel bounds
};

// The smooth outer outline of one part, in mask pixel coordinates, closed implicitly.
struct SubjectContour {
    QList<QPointF> points;
    QPointF center;
    int area = 0;  // pixel count of the part
};

// A contour point with its unit normal pointing away from the subject.
struct ContourSample {
    QPointF point;
    QPointF normal;
};

// The mask's pixels through the 4-entry pixel cache under `maskKey` (the mask identity key).
std::optional<ImageComposer::MaskPixels> cachedMaskPixels(const QImage& mask, const QString& maskKey);

// 255 where the chamfer distance (10 orthogonal, 14 diagonal) to the foreground is at most
// 10 × radius, else 0. Radius ≤ 0 just thresholds. Empty on a size mismatch or cancellation.
QByteArray growMask(const QByteArray& pixels, int width, int height, int radius,
                    const CancellationToken& cancel = CancellationToken::none());

// The 8-connected parts, largest first, without specks (at most 8 parts).
std::vector<MaskComponent> maskComponents(const QByteArray& pixels, int width, int height,
                                          const CancellationToken& cancel = CancellationToken::none());

// The part's outer boundary, resampled and smoothed; holes are ignored. Empty when the part is
// too small to have an outline of more than 4 corners.
QList<QPointF> traceComponentOutline(const MaskComponent& component, int width, int height, double detail,
                                     const CancellationToken& cancel = CancellationToken::none());

// One contour per kept part, in part order.
QList<SubjectContour> subjectContours(const QByteArray& pixels, int width, int height, double detail,
                                      const CancellationToken& cancel = CancellationToken::none());

// `subjectContours` (detail 4) of the ungrown mask through the 24-entry contour cache.
QList<SubjectContour> cachedSubjectContours(const QImage& mask, const QString& maskKey,
                                            const CancellationToken& cancel = CancellationToken::none());

// Keeps the first vertex at which the walked length reaches `spacing` (no interpolation).
QList<QPointF> resampleClosedPolyline(const QList<QPointF>& points, double spacing);

// Each pass: p[i] = 0.62 p[i] + 0.19 (p[i-1] + p[i+1]), wrapping.
QList<QPointF> smoothClosedPolyline(const QList<QPointF>& points, int passes);

// The farthest point per angular bin around `centre`, smoothed; falls back to `gridThin`.
QList<QPointF> radialEnvelope(const QList<QPointF>& points, QPointF centre, double cell);

// One point per lattice cell (the one nearest the cell's lattice position), in reading order.
QList<QPointF> gridThin(const QList<QPointF>& points, double cell);

// Outward normals of a contour, probing the mask at ± half the offset about to be applied
// (clamped to 2…6 pixels).
QList<ContourSample> contourSamples(const SubjectContour& contour, const QByteArray& pixels, int width, int height,
                                    double offset);

// Normal of a mask pixel from the pixel gradient; away from `centre` where the mask is flat.
QPointF gradientNormal(const QByteArray& pixels, int width, int height, int x, int y, QPointF centre);

}  // namespace tessivo
