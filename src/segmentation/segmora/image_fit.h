#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Scaling a source image into a model canvas without converting the whole photo first: 32-bit
// images are read in place as premultiplied 4-channel pixels (so drawing them over a background is
// one blend), other formats are converted once.
#include <QImage>
#include <opencv2/core.hpp>

namespace segmora {

struct PremultipliedPixels {
    QImage holder;  // keeps the pixels alive (the source itself, or its conversion)
    cv::Mat mat;    // CV_8UC4 view, premultiplied
    bool bgra = true;  // byte order B, G, R, A (else R, G, B, A)
};

// Null mat when the image is null or cannot be converted.
PremultipliedPixels premultipliedPixels(const QImage& image);

// Scales `src` to the size of `dst` (area averaging when shrinking or when asked, else bilinear).
void scalePixels(const cv::Mat& src, cv::Mat& dst, bool highQuality);

}  // namespace segmora
