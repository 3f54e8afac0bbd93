#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The learned engine's use of a salient-object probability map, apart from the network that makes
// it: instances (connected parts of the map, their unsure edges decided against the photo), the
// instance under a point, and the parts of the map a brushed stroke lies on.
#include "core/tasks.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <opencv2/core.hpp>
#include <optional>
#include <vector>

namespace tessivo::LearnedSegmentation {

// Longest side of the working copy the map is decided on.
inline constexpr int kWorkingSide = 320;
// A stroke lies on the map's foreground when at least this share of its points does.
inline constexpr double kStrokeOnMapShare = 0.5;
// A part of the map belongs to the stroke's answer when it holds at least this share of the points.
inline constexpr double kStrokePartShare = 0.15;

// The working copy of the photo (longest side kWorkingSide at most) and the map stretched over it.
struct Working {
    cv::Mat bgr;          // CV_8UC3
    cv::Mat probability;  // CV_32F 0…1, same size
};
Working working(const cv::Mat& bgr, const cv::Mat& probability);

// Binary instances (CV_8U 0/255 at the working size), largest first; empty when the map holds none.
std::vector<cv::Mat> instances(const Working& w, const CancellationToken& cancel);

// A part of the map that lies almost wholly inside a much larger subject found by other cues (the
// classical engine's colour contrast) is a detail the network singled out of that subject, a clip on
// a potted plant or a dark band across a head: the part is widened to the whole subject. Parts the
// widened ones then hold are dropped; the result is largest first, at the parts' size (the
// subjects are stretched over it).
inline constexpr double kDetailShareInside = 0.9;
inline constexpr double kDetailGrowth = 3.0;
std::vector<cv::Mat> widenDetails(std::vector<cv::Mat> parts, const std::vector<cv::Mat>& wholes);
// Whether any of the parts is small enough for a subject kDetailGrowth times its size to fit in the
// frame (when none is, the other cues need not be asked).
bool mayHoldDetails(const std::vector<cv::Mat>& parts);

// The instance under `focus` (normalised), else the one with most of its area inside `region`
// (normalised); none when the region holds none.
std::optional<cv::Mat> instanceAt(const Working& w, const QRectF& region, QPointF focus, const CancellationToken& cancel);

// The parts of the map (probability ≥ 0.5) the stroke (normalised points) lies on, as one binary mask
// at the working size; none when the stroke lies mostly where the map sees nothing.
std::optional<cv::Mat> strokeParts(const Working& w, const QList<QPointF>& points);

}  // namespace tessivo::LearnedSegmentation
