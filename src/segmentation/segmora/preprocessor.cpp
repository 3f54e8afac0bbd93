// SPDX-License-Identifier: GPL-3.0-or-later
// Fitting an image into the square model input (scale, centred padding, normalisation), mapping
// prompt points into input coordinates, and a previous mask into the decoder's mask input.
#include "segmentation/segmora/preprocessor.h"

#include "segmentation/segmora/image_fit.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace segmora {

// The longest side is scaled to modelSize, and the leftover is split evenly as padding, possibly
// with half a pixel; a zero-size image keeps scale 1. With modelSize 1024 and 2000×1000: scale
// 0.512, scaled size 1024×512, padX 0, padY 256.
TransformParams Preprocessor::computeTransform(int width, int height) const {
    TransformParams p;
    const float longest = float(std::max(width, height));
    p.scale = longest > 0 ? float(modelSize) / longest : 1.0f;
    const int sw = int(p.scale * float(width));
    const int sh = int(p.scale * float(height));
    p.padX = float(modelSize - sw) * 0.5f;
    p.padY = float(modelSize - sh) * 0.5f;
    p.originalWidth = width;
    p.originalHeight = height;
    p.modelSize = modelSize;
    return p;
}

QImage Preprocessor::resizeAndPad(const QImage& image, const TransformParams& params) const {
    const int S = modelSize;
    // Null for a null image, a non-positive model size or an unreadable source; preprocess turns
    // that into an error.
    if (image.isNull() || S <= 0) return {};
    const PremultipliedPixels source = premultipliedPixels(image);
    if (source.mat.empty()) return {};
    // The canvas keeps the source's byte order; imageToArray reads either.
    QImage canvas(S, S, source.bgra ? QImage::Format_RGB32 : QImage::Format_RGBX8888);
    if (canvas.isNull()) return {};
    canvas.fill(Qt::black);
    // Same formulas as the postprocessor's crop, so that crop cuts this region back out.
    const int sw = int(params.scale * float(params.originalWidth));
    const int sh = int(params.scale * float(params.originalHeight));
    const int left = int(std::floor(params.padX));
    const int top = int(std::floor(params.padY));
    // A region that does not fit leaves only the black canvas.
    if (sw < 1 || sh < 1 || left < 0 || top < 0 || left + sw > S || top + sh > S) return canvas;

    // Premultiplied pixels over black are the pixels themselves; the canvas stays opaque.
    cv::Mat dst(S, S, CV_8UC4, canvas.bits(), size_t(canvas.bytesPerLine()));
    cv::Mat target = dst(cv::Rect(left, top, sw, sh));
    scalePixels(source.mat, target, false);
    for (int y = 0; y < sh; ++y) {
        uchar* row = target.ptr<uchar>(y);
        for (int x = 0; x < sw; ++x) row[4 * x + 3] = 255;
    }
    return canvas;
}

MultiArray Preprocessor::imageToArray(const QImage& image) const {
    QImage pixels = image;
    int r = 0, g = 1, b = 2;
    // The result is three planes R, G, B of raw 0–255 values, shaped [3, h, w]. RGB32 and
    // premultiplied ARGB32 are read with red at byte 2 and blue at byte 0. RGBX8888 and
    // premultiplied RGBA8888 are read as they are, and any other format is converted to RGBX8888
    // first.
    if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied) {
        r = 2, b = 0;
    } else if (image.format() != QImage::Format_RGBX8888 && image.format() != QImage::Format_RGBA8888_Premultiplied) {
        pixels = image.convertToFormat(QImage::Format_RGBX8888);
    }
    if (pixels.isNull() || pixels.width() <= 0 || pixels.height() <= 0)
        throw SamError::preprocessingFailed(QStringLiteral("Failed to create bitmap context"));
    const int w = pixels.width(), h = pixels.height();
    MultiArray array = MultiArray::zeros({3, h, w});
    float* planes = array.floatData();
    const size_t planeSize = size_t(w) * size_t(h);
    for (int y = 0; y < h; ++y) {
        const uchar* row = pixels.constScanLine(y);
        float* pr = planes + size_t(y) * w;
        float* pg = pr + planeSize;
        float* pb = pg + planeSize;
        for (int x = 0; x < w; ++x) {
            pr[x] = row[4 * x + r];
            pg[x] = row[4 * x + g];
            pb[x] = row[4 * x + b];
        }
    }
    return array;
}

// The last three axes are taken as channels, height and width, and any leading axes as batches.
// Each of the first three channels becomes (x − mean[c]) / std[c]. Arrays that are not dense
// float32, or of rank below 3, are left unchanged.
void Preprocessor::normalize(MultiArray& array) const {
    float* data = array.floatData();
    if (!data || array.rank() < 3) return;
    const int64_t channels = array.dim(array.rank() - 3);
    const int64_t plane = array.dim(array.rank() - 2) * array.dim(array.rank() - 1);
    const int64_t batches = array.count() / std::max<int64_t>(channels * plane, 1);
    for (int64_t b = 0; b < batches; ++b) {
        for (int64_t c = 0; c < channels && c < 3; ++c) {
            float* p = data + (b * channels + c) * plane;
            const float m = mean[c];
            const float inv = 1.0f / std[c];
            for (int64_t i = 0; i < plane; ++i) p[i] = (p[i] - m) * inv;
        }
    }
}

// The transform comes first because resizeAndPad reads its params; they are returned with the
// normalised pixels for the postprocessor's crop.
Preprocessor::Prepared Preprocessor::preprocess(const QImage& image) const {
    Prepared prepared;
    prepared.params = computeTransform(image.width(), image.height());
    const QImage canvas = resizeAndPad(image, prepared.params);
    if (canvas.isNull()) throw SamError::preprocessingFailed(QStringLiteral("Failed to resize and pad image"));
    prepared.pixels = imageToArray(canvas);
    normalize(prepared.pixels);
    return prepared;
}

std::pair<MultiArray, MultiArray> Preprocessor::transformPoints(const std::vector<SamPoint>& points,
                                                                const TransformParams& params) const {
    // The inputs always hold at least one point. With none, a single point at the centre of the
    // input with label −1 is sent. Positive points get label 1, all others 0.
    const int64_t n = std::max<int64_t>(int64_t(points.size()), 1);
    MultiArray coords = MultiArray::zeros({1, n, 2});
    MultiArray labels = MultiArray::zeros({1, n});
    float* c = coords.floatData();
    float* l = labels.floatData();
    if (points.empty()) {
        // Integer halving: modelSize 1024 gives 512.
        c[0] = float(modelSize / 2);
        c[1] = float(modelSize / 2);
        l[0] = -1;
    }
    for (size_t i = 0; i < points.size(); ++i) {
        c[2 * i] = mapX(points[i].x, params);
        c[2 * i + 1] = mapY(points[i].y, params);
        l[i] = points[i].label == SamPointLabel::positive ? 1.0f : 0.0f;
    }
    return {coords, labels};
}

MultiArray Preprocessor::maskToInput(const SamMask& mask) const {
    MultiArray input = MultiArray::zeros({1, 1, 256, 256});
    float* out = input.floatData();
    // Nearest-neighbour sampling to 256×256: output row r reads source row int(r·height/256), so a
    // 512-wide mask maps column 10 to source column 20.
    const float rowStep = float(mask.height) / 256.0f;
    const float colStep = float(mask.width) / 256.0f;
    const size_t total = size_t(std::max(mask.width, 0)) * size_t(std::max(mask.height, 0));
    for (int r = 0; r < 256; ++r) {
        const int sy = int(rowStep * float(r));
        for (int col = 0; col < 256; ++col) {
            const int sx = int(colStep * float(col));
            const size_t index = size_t(sy) * size_t(mask.width) + size_t(sx);
            float v = 0;
            // Logits are used when present; otherwise alpha scaled to 0–1. Positions outside the
            // mask stay 0.
            if (index < total && mask.logits && index < mask.logits->size())
                v = (*mask.logits)[index];
            else if (index < total && index < mask.alpha.size())
                v = float(mask.alpha[index]) / 255.0f;
            out[r * 256 + col] = v;
        }
    }
    return input;
}

}  // namespace segmora
