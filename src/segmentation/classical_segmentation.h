#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Model-free subject segmentation with OpenCV: a foreground prior from superpixel saliency (how
// little a region connects to the frame's border, its colour contrast, a mild centre weight), GrabCut
// seeded with that prior as a trimap, instances split by connected components, and each instance's
// edge refined at full size against the photo with a guided filter into a soft 8-bit mask.
#include "core/tasks.h"
#include "foreground_instance_engine.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <opencv2/core.hpp>
#include <optional>
#include <vector>

namespace tessivo::ClassicalSegmentation {

// Longest side of the reduced image the prior and GrabCut work on.
inline constexpr int kWorkingSide = 256;
// Shortest side that reduced image may have: the superpixels are up to 12 working pixels across and
// a subject needs a few of them between the frame's edges.
inline constexpr int kMinimumWorkingSide = 16;

// Whether a photo of this size reduces to a working image of at least kMinimumWorkingSide on each
// side. Every entry point below answers "nothing found" for a photo that does not.
bool canWorkOn(cv::Size photoSize);
// The same rule as engine limits: at least kMinimumWorkingSide pixels on the short side and at most
// kWorkingSide / kMinimumWorkingSide times as long.
EngineSizeLimits sizeLimits();

// BGR copy of an upright image (any format, drawn over black).
cv::Mat bgrFromImage(const QImage& image);
// Grey QImage copy of an 8-bit single-channel matrix.
QImage greyImage(const cv::Mat& mask);

// Foreground likelihood in 0…1 per pixel of `bgr` (CV_32F, same size); all 0 for an image with a
// side under kMinimumWorkingSide.
cv::Mat foregroundPrior(const cv::Mat& bgr);

// Binary foreground instances of the whole image (CV_8U 0/255 at the reduced working size, at most
// kWorkingSide on the long side), largest first. Empty when nothing stands out or when cancelled.
std::vector<cv::Mat> automaticInstances(const cv::Mat& bgr, const CancellationToken& cancel);

// The instance under `focus` (normalised) inside `region` (normalised), or none when the region holds
// no instance there or the instance spills over the region's inner edges (it is larger than the region).
std::optional<cv::Mat> regionInstance(const cv::Mat& bgr, const QRectF& region, QPointF focus,
                                      const CancellationToken& cancel);

// A mask from a brushed stroke: candidates at the reduced working size with a confidence in 0…1.
struct StrokeCandidate {
    cv::Mat mask;  // CV_8U 0/255 at workingSize()
    float score = 0;
};
class StrokeSegmentation {
public:
    // Reduces the photo and computes its prior once for any number of queries.
    explicit StrokeSegmentation(const cv::Mat& bgr);
    // With a foreground likelihood from elsewhere (CV_32F, 0…1, any size; stretched over the photo)
    // added to the superpixel prior (the larger of the two per pixel).
    StrokeSegmentation(const cv::Mat& bgr, const cv::Mat& prior);
    // Stroke points are normalised. Without a box, the whole photo is open and the prior sets the
    // likely region; with a box (photo pixels), everything outside it is background.
    std::vector<StrokeCandidate> candidates(const QList<QPointF>& points, const std::optional<QRectF>& box,
                                            const CancellationToken& cancel) const;
    // The candidate as a soft mask at the photo's size.
    cv::Mat refined(const cv::Mat& mask) const;
    cv::Size workingSize() const { return small_.size(); }

private:
    cv::Mat full_, small_, prior_;
    double scale_ = 1;
    // With a likelihood from elsewhere, the stroke's colour region is read too.
    bool colourRegionReading_ = false;
};

// Fills the holes of a binary mask (CV_8U 0/255) that touch no edge of the frame and hold at most
// `maxShare` of the frame's area.
void fillHoles(cv::Mat& mask, double maxShare);

// Components of a binary mask (CV_8U 0/255) large enough to be subjects, largest first, at most four,
// small holes filled.
std::vector<cv::Mat> splitInstances(const cv::Mat& mask);

// A binary foreground (CV_8U 0/255 at the size of `bgr`) from a foreground probability of the same
// size: pixels the probability is sure about (below 0.3 or above 0.7, away from its 0.5 edge) keep
// its answer, the unsure ones are decided by GrabCut against the photo's colours.
cv::Mat settledForeground(const cv::Mat& bgr, const cv::Mat& probability, const CancellationToken& cancel);

// Soft 8-bit masks at the photo's size from binary masks at any size: each is stretched over the
// photo and its edge pulled to the photo's edges by a guided filter.
std::vector<cv::Mat> refineMasks(const cv::Mat& bgr, const std::vector<cv::Mat>& masks);
// refineMasks as grey images, the masks that came out empty left out.
QList<QImage> refinedImages(const cv::Mat& bgr, const std::vector<cv::Mat>& masks);

}  // namespace tessivo::ClassicalSegmentation
