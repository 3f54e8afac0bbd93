// SPDX-License-Identifier: GPL-3.0-or-later
// Reading 32-bit images in place as premultiplied pixels and drawing a source into a model canvas
// at a scale and offset.
#include "segmentation/segmora/image_fit.h"

#include <opencv2/imgproc.hpp>

namespace segmora {

PremultipliedPixels premultipliedPixels(const QImage& image) {
    PremultipliedPixels p;
    if (image.isNull()) return p;
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied:
        p.holder = image;
        p.bgra = true;
        break;
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888_Premultiplied:
        p.holder = image;
        p.bgra = false;
        break;
    default:
        p.holder = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        p.bgra = true;
        break;
    }
    if (p.holder.isNull()) return p;
    p.mat = cv::Mat(p.holder.height(), p.holder.width(), CV_8UC4, const_cast<uchar*>(p.holder.constBits()),
                    size_t(p.holder.bytesPerLine()));
    return p;
}

void scalePixels(const cv::Mat& src, cv::Mat& dst, bool highQuality) {
    const bool shrinking = dst.cols < src.cols || dst.rows < src.rows;
    cv::resize(src, dst, dst.size(), 0, 0, (highQuality || shrinking) ? cv::INTER_AREA : cv::INTER_LINEAR);
}

}  // namespace segmora
