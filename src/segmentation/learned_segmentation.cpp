// SPDX-License-Identifier: GPL-3.0-or-later
// Instances, point and stroke answers from a salient-object probability map.
#include "learned_segmentation.h"

#include "classical_segmentation.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace tessivo::LearnedSegmentation {

namespace {

cv::Point pixelOf(QPointF p, cv::Size size) {
    return {std::clamp(int(p.x() * size.width), 0, size.width - 1), std::clamp(int(p.y() * size.height), 0, size.height - 1)};
}

}  // namespace

// Shrinks only photos whose longer side exceeds kWorkingSide, keeping the aspect and at least one
// pixel per side: 1280×720 scales by 0.25 to 320×180. The map is always stretched to the working
// size, whatever size it came in.
Working working(const cv::Mat& bgr, const cv::Mat& probability) {
    Working w;
    const int longest = std::max(bgr.cols, bgr.rows);
    if (longest <= kWorkingSide) {
        w.bgr = bgr;
    } else {
        const double scale = double(kWorkingSide) / longest;
        cv::resize(bgr, w.bgr, cv::Size(std::max(1, int(std::lround(bgr.cols * scale))), std::max(1, int(std::lround(bgr.rows * scale)))), 0,
                   0, cv::INTER_AREA);
    }
    cv::resize(probability, w.probability, w.bgr.size(), 0, 0, cv::INTER_LINEAR);
    return w;
}

std::vector<cv::Mat> instances(const Working& w, const CancellationToken& cancel) {
    if (w.bgr.empty()) return {};
    const cv::Mat foreground = ClassicalSegmentation::settledForeground(w.bgr, w.probability, cancel);
    if (cancel.isCancelled()) return {};
    // A "foreground" covering nearly the whole frame is no subject.
    const int count = cv::countNonZero(foreground);
    // An empty foreground, or one over 95% of the frame (more than 54,720 of 57,600 pixels at
    // 320×180), yields no instances.
    if (count == 0 || count > 0.95 * double(foreground.total())) return {};
    return ClassicalSegmentation::splitInstances(foreground);
}

// Each part is widened by the first whole, in the given order, that is at least kDetailGrowth
// times its area and holds at least kDetailShareInside of it. A 1,000-pixel part with a
// 3,500-pixel whole sharing 950 pixels becomes their union.
std::vector<cv::Mat> widenDetails(std::vector<cv::Mat> parts, const std::vector<cv::Mat>& wholes) {
    for (cv::Mat& part : parts) {
        const int area = cv::countNonZero(part);
        for (const cv::Mat& given : wholes) {
            cv::Mat whole = given;
            if (whole.empty()) continue;
            if (whole.size() != part.size()) cv::resize(given, whole, part.size(), 0, 0, cv::INTER_NEAREST);
            const int wholeArea = cv::countNonZero(whole);
            if (area > 0 && wholeArea >= kDetailGrowth * area && cv::countNonZero(part & whole) >= kDetailShareInside * area) {
                part = part | whole;
                break;
            }
        }
    }
    // A stable sort keeps equal-area parts in their incoming order. The loop after it then drops
    // every part that has 90% of its area inside a larger part already kept, and drops empty
    // parts.
    std::stable_sort(parts.begin(), parts.end(), [](const cv::Mat& a, const cv::Mat& b) { return cv::countNonZero(a) > cv::countNonZero(b); });
    std::vector<cv::Mat> kept;
    for (const cv::Mat& part : parts) {
        const int area = cv::countNonZero(part);
        const bool held = std::any_of(kept.begin(), kept.end(),
                                      [&](const cv::Mat& k) { return cv::countNonZero(part & k) >= kDetailShareInside * area; });
        if (area > 0 && !held) kept.push_back(part);
    }
    return kept;
}

// True when some part covers at most a third of its frame, for example no more than 19,200 of
// 57,600 pixels.
bool mayHoldDetails(const std::vector<cv::Mat>& parts) {
    return std::any_of(parts.begin(), parts.end(),
                       [](const cv::Mat& part) { return kDetailGrowth * cv::countNonZero(part) <= double(part.total()); });
}

std::optional<cv::Mat> instanceAt(const Working& w, const QRectF& region, QPointF focus, const CancellationToken& cancel) {
    if (w.bgr.empty()) return std::nullopt;
    const cv::Mat foreground = ClassicalSegmentation::settledForeground(w.bgr, w.probability, cancel);
    if (cancel.isCancelled()) return std::nullopt;
    cv::Mat labels;
    const int n = cv::connectedComponents(foreground, labels, 8);
    if (n < 2) return std::nullopt;
    const cv::Size size = foreground.size();
    // Label 0 is the background from connectedComponents, so a focus on a labelled pixel picks
    // that instance directly.
    int label = labels.at<int>(pixelOf(focus, size));
    if (label == 0) {
        // The region's bottom-right corner is made inclusive with +1 and the box is cut to the
        // frame before labels inside it are counted.
        const cv::Rect box = cv::Rect(pixelOf(region.topLeft(), size), pixelOf(region.bottomRight(), size) + cv::Point(1, 1)) &
                             cv::Rect(0, 0, size.width, size.height);
        std::vector<int> inside(n, 0);
        for (int y = box.y; y < box.y + box.height; ++y) {
            const int* l = labels.ptr<int>(y);
            for (int x = box.x; x < box.x + box.width; ++x) ++inside[l[x]];
        }
        inside[0] = 0;
        // The background count was zeroed, so this picks the most-covered instance; on a tie,
        // max_element keeps the lowest label.
        label = int(std::max_element(inside.begin(), inside.end()) - inside.begin());
        if (inside[label] == 0) return std::nullopt;
    }
    return cv::Mat(labels == label);
}

std::optional<cv::Mat> strokeParts(const Working& w, const QList<QPointF>& points) {
    if (w.probability.empty() || points.isEmpty()) return std::nullopt;
    // Thresholds the raw map at 0.5 rather than using the settled foreground that instances and
    // instanceAt use.
    const cv::Mat foreground = w.probability >= 0.5f;
    cv::Mat labels;
    const int n = cv::connectedComponents(foreground, labels, 8);
    std::vector<int> hits(n, 0);
    for (const QPointF& p : points) ++hits[labels.at<int>(pixelOf(p, foreground.size()))];
    const double total = double(points.size());
    // hits[0] counts points on the background. With 10 points and 4 on background, the on-map
    // share is 0.6, so the stroke proceeds. Any part holding at least 1.5 of those points, meaning
    // two or more, joins the mask.
    if ((total - hits[0]) / total < kStrokeOnMapShare) return std::nullopt;
    cv::Mat out = cv::Mat::zeros(foreground.size(), CV_8U);
    for (int label = 1; label < n; ++label)
        if (hits[label] >= kStrokePartShare * total) out.setTo(255, labels == label);
    if (cv::countNonZero(out) == 0) return std::nullopt;
    // As for the instances: what the map leaves open inside a part (a wing's spots that match the
    // leaf behind them) belongs to it.
    ClassicalSegmentation::fillHoles(out, 0.02);
    return out;
}

}  // namespace tessivo::LearnedSegmentation
