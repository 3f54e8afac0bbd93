// SPDX-License-Identifier: GPL-3.0-or-later
// Upsampling decoder logits (Lanczos, through OpenCV), cropping the padding, ordering masks by
// predicted IoU and turning logits into alpha planes and mask images.
#include "segmentation/segmora/postprocessor.h"

#include "segmentation/segmora/console.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numeric>

namespace segmora {

namespace {

// Where one mask plane of the decoder output is read from before upsampling.
struct PlaneSource {
    // Element offset where the plane's channel starts; the region itself begins rowStride·y + x
    // further on.
    int64_t offset = 0;  // first element of the plane's channel
    int x = 0, y = 0;    // top-left of the region inside the plane
    int width = 0, height = 0;
    // Floats between consecutive rows: the plane's full width, even when only a quadrant is read.
    int64_t rowStride = 0;
};

// Scales one float plane region to size×size with a windowed-sinc (Lanczos) kernel.
void upsamplePlane(const float* data, const PlaneSource& src, int size, float* out) {
    // Wraps the region as an OpenCV header over the caller's floats, without copying, with a row
    // step of rowStride floats. dst wraps out at the requested size and type, so cv::resize writes
    // into out, which must hold size·size floats.
    const cv::Mat plane(src.height, src.width, CV_32F, const_cast<float*>(data + src.offset + src.y * src.rowStride + src.x),
                        size_t(src.rowStride) * sizeof(float));
    cv::Mat dst(size, size, CV_32F, out);
    cv::resize(plane, dst, dst.size(), 0, 0, cv::INTER_LANCZOS4);
}

struct Crop {
    bool apply = false;
    int left = 0, top = 0, width = 0, height = 0;
};

// Crops back to the scaled image only when the plane is S×S; other sizes are left uncropped. Width
// and height come from scale times the original size, and the corner from the floor of the
// padding, all clamped to fit. With S = 1024 and a 2000×1000 image: scale 0.512, crop 1024×512 at
// left 0, top 256.
Crop cropFor(int64_t H, int64_t W, int S, const TransformParams& p) {
    Crop c;
    if (H != S || W != S) return c;
    c.apply = true;
    c.width = std::clamp(int(p.scale * float(p.originalWidth)), 0, S);
    c.height = std::clamp(int(p.scale * float(p.originalHeight)), 0, S);
    c.left = std::clamp(int(std::floor(p.padX)), 0, S - c.width);
    c.top = std::clamp(int(std::floor(p.padY)), 0, S - c.height);
    return c;
}

void copyCrop(const float* plane, int64_t W, const Crop& c, float* out) {
    // Row j of the crop starts at (top + j)·W + left in the plane and is packed width floats apart
    // in out.
    for (int j = 0; j < c.height; ++j) std::memcpy(out + size_t(j) * c.width, plane + (c.top + j) * W + c.left, size_t(c.width) * sizeof(float));
}

float scoreAt(const std::vector<float>& scores, int index) { return scores[size_t(index)]; }

// Score count k: the second axis of a [1, k] array, else the element count.
int scoreCount(const std::vector<float>& scores, const std::vector<int64_t>& shape) {
    // A [1, k] array gives k, capped at the number of values read; any other shape uses all
    // values.
    if (shape.size() == 2 && shape[0] == 1) return int(std::min<int64_t>(shape[1], int64_t(scores.size())));
    return int(scores.size());
}

int outputCount(int N, const SamOptions& options) {
    // At most maxMasks, and at most 3 when several masks are wanted. A single-mask request gives 1
    // even for N = 0; the callers' i ≥ m check then stops their loop. E.g. N = 4, maxMasks 5,
    // multimask on gives 3.
    int n = std::min(N, options.maxMasks);
    n = options.multimaskOutput ? std::min(n, 3) : 1;
    return std::max(n, 0);
}

// One mask from a plane of logits whose rows are `stride` floats apart.
SamMask buildMask(const float* logits, int64_t stride, int w, int h, float score, int index, const SamOptions& options) {
    SamMask m;
    m.width = w;
    m.height = h;
    const size_t count = size_t(w) * size_t(h);
    // The optional logits are copied packed, w floats per row, whatever the source stride.
    if (options.returnLogits) {
        m.logits = std::vector<float>(count);
        for (int y = 0; y < h; ++y) std::memcpy(m.logits->data() + size_t(y) * w, logits + y * stride, size_t(w) * sizeof(float));
    }
    m.alpha.resize(count);
    // Rows that are already contiguous are converted in one pass; otherwise they are converted row
    // by row.
    if (stride == w) {
        Postprocessor::computeAlpha(logits, count, options.maskThreshold, m.alpha.data());
    } else {
        for (int y = 0; y < h; ++y)
            Postprocessor::computeAlpha(logits + y * stride, size_t(w), options.maskThreshold, m.alpha.data() + size_t(y) * w);
    }
    // A NaN or infinite score is logged and stored as 0, and the callers push that stored score
    // into the result.
    if (!std::isfinite(score)) {
        consoleLine(QStringLiteral("Warning: Invalid score %1 for mask %2, using 0.0").arg(score).arg(index));
        score = 0;
    }
    m.score = score;
    // The image is always drawn in the fixed colour (30, 144, 255).
    m.cgImage = Postprocessor::maskImage(m.alpha.data(), w, h, 30, 144, 255);
    return m;
}

// Scratch plane for upsampling, kept per thread so repeated predictions reuse its memory.
float* scratchPlane(size_t count) {
    // Grows and never shrinks. The returned pointer stays valid on this thread until a call with a
    // larger count, and old contents are not cleared.
    thread_local std::vector<float> plane;
    if (plane.size() < count) plane.resize(count);
    return plane.data();
}

}  // namespace

std::vector<int> Postprocessor::sortedIndices(const std::vector<float>& scores, int count) {
    // A count of 0 or less gives an empty order, and scores must hold at least count values. Ties
    // keep the lower index first: [0.2, 0.9, 0.9] with count 3 gives [1, 2, 0].
    std::vector<int> order(size_t(std::max(count, 0)));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return scores[size_t(a)] > scores[size_t(b)]; });
    return order;
}

uint8_t Postprocessor::alphaOf(float logit, float maskThreshold) {
    uint8_t a;
    computeAlpha(&logit, 1, maskThreshold, &a);
    return a;
}

void Postprocessor::computeAlpha(const float* logits, size_t count, float maskThreshold, uint8_t* alpha) {
    // A positive threshold gives hard alpha, and a logit equal to it gives 0. A zero or negative
    // threshold is ignored in favour of the sigmoid.
    if (maskThreshold > 0) {
        for (size_t i = 0; i < count; ++i) alpha[i] = logits[i] > maskThreshold ? 255 : 0;
        return;
    }
    // Sigmoid over the whole plane: e = exp(−clamp(l)), a = 255 · 1/(1 + e), truncated.
    constexpr size_t kChunk = 16384;
    // Exponentials are computed in blocks of 16384 floats on the stack, so one cv::exp call covers
    // each block. Clamping to ±50 keeps exp finite in float. A logit of 0 gives e = 1 and alpha
    // 127 (127.5 truncated).
    std::array<float, kChunk> e;
    for (size_t start = 0; start < count; start += kChunk) {
        const size_t n = std::min(kChunk, count - start);
        for (size_t i = 0; i < n; ++i) e[i] = -std::clamp(logits[start + i], -50.0f, 50.0f);
        cv::Mat m(1, int(n), CV_32F, e.data());
        cv::exp(m, m);
        for (size_t i = 0; i < n; ++i) alpha[start + i] = uint8_t(255.0f * (1.0f / (1.0f + e[i])));
    }
}

QImage Postprocessor::maskImage(const uint8_t* alpha, int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    QImage image;
    if (width > 0 && height > 0) image = QImage(width, height, QImage::Format_RGBA8888_Premultiplied);
    // A non-positive size or a failed allocation yields a transparent image of at least 1×1
    // instead of a null one.
    if (image.isNull()) {
        image = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGBA8888_Premultiplied);
        if (image.isNull()) image = QImage(1, 1, QImage::Format_RGBA8888_Premultiplied);
        image.fill(Qt::transparent);
        return image;
    }
    // One premultiplied pixel per alpha value, in bytes R, G, B, A, the memory layout of
    // Format_RGBA8888. With colour (30, 144, 255), alpha 128 gives red 15 and green 72.
    std::array<uint32_t, 256> lut;
    for (int v = 0; v < 256; ++v) {
        const float a = float(v) / 255.0f;
        const uint8_t px[4] = {uint8_t(int(a * r)), uint8_t(int(a * g)), uint8_t(int(a * b)), uint8_t(v)};
        std::memcpy(&lut[size_t(v)], px, 4);
    }
    // alpha is read as a packed plane, width bytes per row.
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        const uint8_t* a = alpha + size_t(y) * width;
        for (int x = 0; x < width; ++x) row[x] = lut[a[x]];
    }
    return image;
}

MaskStack Postprocessor::upsampleMasks(const std::vector<float>& data, const std::vector<int64_t>& shape) const {
    // Needs exactly four axes. The [1, 3, 256, 256] output of a HuggingFace model goes to
    // extractGridMasks instead.
    if (shape.size() != 4) throw SamError::postprocessingFailed(QStringLiteral("Invalid mask shape: ") + shapeText(shape));
    const int64_t b = shape[0], c = shape[1], h = shape[2], w = shape[3];
    if (isHuggingFaceModel && shape == std::vector<int64_t>{1, 3, 256, 256}) return extractGridMasks(data);
    const int S = modelSize;
    // With batch 1 and several channels, each channel is a mask; otherwise each batch entry is
    // one, read from its first channel. [1, 3, 256, 256] gives three planes and [4, 1, 256, 256]
    // gives four; the stack is [n, 1, S, S].
    const bool alongChannels = b == 1 && c > 1;
    const int64_t n = alongChannels ? c : b;
    MaskStack out{std::vector<float>(size_t(n) * S * S), {n, 1, S, S}};
    for (int64_t i = 0; i < n; ++i) {
        const PlaneSource src{alongChannels ? i * h * w : i * c * h * w, 0, 0, int(w), int(h), w};
        upsamplePlane(data.data(), src, S, out.data.data() + size_t(i) * S * S);
    }
    return out;
}

MaskStack Postprocessor::extractGridMasks(const std::vector<float>& data) const {
    const int S = modelSize;
    MaskStack out{std::vector<float>(size_t(3) * S * S), {3, 1, S, S}};
    // Plane i is a 128×128 quadrant of channel i: 0 is top-left, 1 top-right (x 128), 2
    // bottom-left (y 128). Each is upsampled to S×S.
    for (int i = 0; i < 3; ++i) {
        const int x = (i == 1 || i >= 3) ? 128 : 0;
        const int y = i >= 2 ? 128 : 0;
        const PlaneSource src{int64_t(i) * 256 * 256, x, y, 128, 128, 256};
        upsamplePlane(data.data(), src, S, out.data.data() + size_t(i) * S * S);
    }
    return out;
}

MaskStack Postprocessor::removePadding(const MaskStack& masks, const TransformParams& params) const {
    const auto& s = masks.shape;
    const int64_t H = s[2], W = s[3];
    const Crop crop = cropFor(H, W, modelSize, params);
    if (!crop.apply) {
        verboseLine(QStringLiteral("No padding removal needed - mask size: %1x%2").arg(W).arg(H));
        return masks;
    }
    verboseLine(QStringLiteral("Removing padding: scaledSize=%1x%2").arg(crop.width).arg(crop.height));
    // Every channel of every entry is cropped, giving [count, channels, crop height, crop width].
    const int64_t planes = s[0] * s[1];
    MaskStack out{std::vector<float>(size_t(planes) * crop.width * crop.height), {s[0], s[1], crop.height, crop.width}};
    for (int64_t p = 0; p < planes; ++p)
        copyCrop(masks.data.data() + p * H * W, W, crop, out.data.data() + size_t(p) * crop.width * crop.height);
    return out;
}

SamResult Postprocessor::extractMasks(const MaskStack& masks, const std::vector<float>& scores,
                                      const std::vector<int64_t>& scoreShape, const SamOptions& options) const {
    // Mask d is read from the first channel of entry d, with rows w floats apart. Only the m =
    // min(k, N) best-scored masks can be returned; the loop stops when n asks for more.
    const int N = int(masks.shape[0]);
    const int64_t C = masks.shape[1], h = masks.shape[2], w = masks.shape[3];
    const int k = scoreCount(scores, scoreShape);
    if (k < N) consoleLine(QStringLiteral("Warning: scores count (%1) is less than masks count (%2)").arg(k).arg(N));
    const int m = std::min(k, N);
    const std::vector<int> sorted = sortedIndices(scores, m);
    const int n = outputCount(N, options);
    SamResult result;
    for (int i = 0; i < n; ++i) {
        if (i >= m) {
            consoleLine(QStringLiteral("Warning: Trying to access index %1 but only have %2 sorted indices").arg(i).arg(m));
            break;
        }
        const int d = sorted[size_t(i)];
        if (d >= k) {
            consoleLine(QStringLiteral("Warning: Index %1 is out of bounds for scores array (count: %2)").arg(d).arg(k));
            continue;
        }
        result.masks.push_back(buildMask(masks.data.data() + d * C * h * w, w, int(w), int(h), scoreAt(scores, d), d, options));
        result.scores.push_back(result.masks.back().score);
    }
    return result;
}

SamResult Postprocessor::process(const MultiArray& masks, const MultiArray& iouPredictions, const TransformParams& params,
                                 const SamOptions& options) const {
    const std::vector<int64_t>& shape = masks.shape();
    if (shape.size() < 4)
        throw SamError::postprocessingFailed(QStringLiteral("Expected 4D mask tensor, got shape: ") + shapeText(shape));
    verboseLine(QStringLiteral("Mask logits shape: ") + shapeText(shape));
    verboseLine(QStringLiteral("IOU predictions shape: ") + shapeText(iouPredictions.shape()));
    if (masks.elementType() == ElementType::float16)
        verboseLine(QStringLiteral("Converted MLMultiArray from Float16 to Float32 (%1 elements)").arg(masks.count()));
    // Dense float32 logits are read in place; other layouts and types are converted once.
    std::vector<float> converted;
    const float* logits = masks.floatData();
    if (!logits) {
        converted = masks.toFloatVector();
        logits = converted.data();
    }
    const std::vector<float> scores = iouPredictions.toFloatVector();
    const qint64 start = monotonicNanos();
    const int S = modelSize;
    const int64_t H = shape[2];

    // Only the masks that will be returned are upsampled and cropped; the order is decided first.
    std::vector<PlaneSource> planes;
    int64_t planeH, planeW;
    // Planes at most 256 high are at decoder resolution and are upsampled to S×S. Taller planes
    // are used as they are, one per batch entry at its first channel, so [1, 3, 1024, 1024] gives
    // one plane.
    bool upsample = H <= 256;
    if (upsample) {
        if (shape.size() != 4) throw SamError::postprocessingFailed(QStringLiteral("Invalid mask shape: ") + shapeText(shape));
        const int64_t b = shape[0], c = shape[1], h = shape[2], w = shape[3];
        if (isHuggingFaceModel && shape == std::vector<int64_t>{1, 3, 256, 256}) {
            verboseLine(QStringLiteral("HuggingFace grid layout detected! Each 256x256 contains masks in 2x2 grid"));
            // Same quadrants as extractGridMasks.
            for (int i = 0; i < 3; ++i)
                planes.push_back({int64_t(i) * 256 * 256, (i == 1 || i >= 3) ? 128 : 0, i >= 2 ? 128 : 0, 128, 128, 256});
        } else {
            const bool alongChannels = b == 1 && c > 1;
            verboseLine(QStringLiteral("Shape details: batch=%1 channels=%2").arg(b).arg(c));
            for (int64_t i = 0; i < (alongChannels ? c : b); ++i)
                planes.push_back({alongChannels ? i * h * w : i * c * h * w, 0, 0, int(w), int(h), w});
        }
        planeH = planeW = S;
    } else {
        const int64_t W = shape.back();
        const int64_t C = shape[1];
        const int64_t n = masks.count() / std::max<int64_t>(C * H * W, 1);
        for (int64_t i = 0; i < n; ++i) planes.push_back({i * C * H * W, 0, 0, int(W), int(H), W});
        planeH = H;
        planeW = W;
    }
    // Cropping applies only to S×S planes, which includes every upsampled one.
    const Crop crop = cropFor(planeH, planeW, S, params);
    const int outW = crop.apply ? crop.width : int(planeW);
    const int outH = crop.apply ? crop.height : int(planeH);
    if (!crop.apply) verboseLine(QStringLiteral("No padding removal needed - mask size: %1x%2").arg(planeW).arg(planeH));

    const qint64 extractStart = monotonicNanos();
    const int N = int(planes.size());
    const int k = scoreCount(scores, iouPredictions.shape());
    if (k < N) consoleLine(QStringLiteral("Warning: scores count (%1) is less than masks count (%2)").arg(k).arg(N));
    const int m = std::min(k, N);
    const std::vector<int> sorted = sortedIndices(scores, m);
    const int n = outputCount(N, options);
    // One scratch plane serves every mask: buildMask copies out of it before the next mask is
    // upsampled into it.
    float* full = upsample ? scratchPlane(size_t(S) * S) : nullptr;
    SamResult result;
    for (int i = 0; i < n; ++i) {
        if (i >= m) {
            consoleLine(QStringLiteral("Warning: Trying to access index %1 but only have %2 sorted indices").arg(i).arg(m));
            break;
        }
        const int d = sorted[size_t(i)];
        if (d >= k) {
            consoleLine(QStringLiteral("Warning: Index %1 is out of bounds for scores array (count: %2)").arg(d).arg(k));
            continue;
        }
        const float* plane;
        if (upsample) {
            verboseLine(QStringLiteral("  Upsampling mask %1").arg(d));
            upsamplePlane(logits, planes[size_t(d)], S, full);
            plane = full;
        } else {
            plane = logits + planes[size_t(d)].offset;
        }
        // The crop is a pointer offset, not a copy: buildMask reads outH rows of outW floats,
        // planeW apart. With S = 1024 and crop top 256, left 0, reading starts 262144 floats into
        // the plane.
        if (crop.apply) plane += crop.top * planeW + crop.left;
        result.masks.push_back(buildMask(plane, planeW, outW, outH, scoreAt(scores, d), d, options));
        result.scores.push_back(result.masks.back().score);
    }
    const qint64 end = monotonicNanos();
    consoleLine(QStringLiteral("[Segmora postprocess] extractMasks=%1ms total=%2ms")
                    .arg(elapsedMs(extractStart, end))
                    .arg(elapsedMs(start, end)));
    return result;
}

}  // namespace segmora
