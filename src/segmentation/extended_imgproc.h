#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// OpenCV's extended image processing (ximgproc: SLIC superpixels, the guided filter), which the
// classical segmentation uses. It lives in a module loaded on first use (extended_imgproc/): the
// ximgproc library drags in OpenCV's codecs, GDAL and about a hundred more shared libraries, which
// every program would otherwise load at start.
#include <opencv2/core.hpp>

#include <stdexcept>
#include <vector>

namespace tessivo {

// The module's interface: plain functions over OpenCV matrices.
struct ExtendedImgprocInterface {
    // Changes whenever this interface changes; a module of another version is not used.
    static constexpr int kVersion = 1;
    int version = kVersion;
    // SLICO superpixels of a float Lab image: `iterations` rounds, then segments smaller than
    // `minElementSizePercent` of the region merged into neighbours. Writes the labels (CV_32S) and
    // returns the number of superpixels.
    int (*slicSuperpixels)(const cv::Mat& lab, int regionSize, float ruler, int iterations, int minElementSizePercent,
                           cv::Mat& labels) = nullptr;
    // The guided filter of each source with one guide.
    void (*guidedFilter)(const cv::Mat& guide, int radius, double eps, const std::vector<cv::Mat>& sources,
                         std::vector<cv::Mat>& results) = nullptr;
};

// The module's entry point: returns its interface.
inline constexpr const char* kExtendedImgprocEntry = "tessivo_extended_imgproc_module";

class ExtendedImgprocError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The module, loaded once per process on first use; throws ExtendedImgprocError when it cannot be.
const ExtendedImgprocInterface& extendedImgproc();

}  // namespace tessivo
