// SPDX-License-Identifier: GPL-3.0-or-later
// Point labels from their raw values, error descriptions, and mask images from alpha planes.
#include "segmentation/segmora/sam_types.h"

#include <opencv2/imgproc.hpp>

namespace segmora {

std::optional<SamPointLabel> samPointLabelFromRawValue(int rawValue) {
    switch (rawValue) {
    case 1: return SamPointLabel::positive;
    case 0: return SamPointLabel::negative;
    default: return std::nullopt;
    }
}

// An empty image comes back when the mask has no area or its alpha holds fewer than width × height
// bytes; a 4 × 3 mask needs 12. The product is taken in size_t, so large sides cannot overflow
// int.
QImage alphaImage(const SamMask& mask, QSize size) {
    if (mask.width <= 0 || mask.height <= 0 || mask.alpha.size() < size_t(mask.width) * size_t(mask.height)) return {};
    // An invalid or empty size means the mask's own grid.
    if (!size.isValid() || size.isEmpty()) size = QSize(mask.width, mask.height);
    QImage out(size, QImage::Format_Grayscale8);
    if (out.isNull()) return {};
    // Wraps the alpha bytes without copying. The const_cast only satisfies cv::Mat's constructor;
    // src is only read.
    const cv::Mat src(mask.height, mask.width, CV_8UC1, const_cast<uint8_t*>(mask.alpha.data()));
    // dst writes straight into out's pixels and uses Qt's bytesPerLine stride, since Qt pads rows
    // to 4 bytes.
    cv::Mat dst(out.height(), out.width(), CV_8UC1, out.bits(), size_t(out.bytesPerLine()));
    // At equal size the bytes are copied as they are. Otherwise cv::resize fills dst in place,
    // because dst already has the target size and type.
    if (size == QSize(mask.width, mask.height))
        src.copyTo(dst);
    else
        cv::resize(src, dst, dst.size(), 0, 0, cv::INTER_LINEAR);
    return out;
}

SamError::SamError(Kind kind, QString payload) : kind_(kind), payload_(std::move(payload)) {
    // Built once here, so the pointer that what() returns stays valid for the error's whole life.
    what_ = description().toStdString();
}

QString SamError::description() const {
    switch (kind_) {
    case Kind::invalidModelOutput: return QStringLiteral("Invalid model output: ") + payload_;
    case Kind::preprocessingFailed: return QStringLiteral("Preprocessing failed: ") + payload_;
    case Kind::postprocessingFailed: return QStringLiteral("Postprocessing failed: ") + payload_;
    case Kind::imageNotSet: return QStringLiteral("Image not set. Call setImage() first.");
    case Kind::modelNotFound: return QStringLiteral("Model files not found in bundle");
    }
    // Reached only when kind_ holds a value outside the enum.
    return {};
}

}  // namespace segmora
