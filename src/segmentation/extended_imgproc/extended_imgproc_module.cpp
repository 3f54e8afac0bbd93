// SPDX-License-Identifier: GPL-3.0-or-later
// The extended image processing module: the classical segmentation's calls into OpenCV's ximgproc,
// built as a shared module that programs load on first use (see extended_imgproc.h).
#include "segmentation/extended_imgproc.h"

#include <opencv2/ximgproc.hpp>

namespace {

int slicSuperpixels(const cv::Mat& lab, int regionSize, float ruler, int iterations, int minElementSizePercent, cv::Mat& labels) {
    const auto slic = cv::ximgproc::createSuperpixelSLIC(lab, cv::ximgproc::SLICO, regionSize, ruler);
    slic->iterate(iterations);
    slic->enforceLabelConnectivity(minElementSizePercent);
    slic->getLabels(labels);
    return slic->getNumberOfSuperpixels();
}

void guidedFilter(const cv::Mat& guide, int radius, double eps, const std::vector<cv::Mat>& sources, std::vector<cv::Mat>& results) {
    const cv::Ptr<cv::ximgproc::GuidedFilter> filter = cv::ximgproc::createGuidedFilter(guide, radius, eps);
    results.clear();
    for (const cv::Mat& source : sources) {
        cv::Mat result;
        filter->filter(source, result);
        results.push_back(result);
    }
}

const tessivo::ExtendedImgprocInterface kInterface{tessivo::ExtendedImgprocInterface::kVersion, &slicSuperpixels, &guidedFilter};

}  // namespace

extern "C" __attribute__((visibility("default"))) const tessivo::ExtendedImgprocInterface* tessivo_extended_imgproc_module() {
    return &kInterface;
}
