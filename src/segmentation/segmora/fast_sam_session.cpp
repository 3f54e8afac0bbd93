// SPDX-License-Identifier: GPL-3.0-or-later
// The FastSAM session: loading the detector, letterboxing the image into its input, decoding
// candidates with non-maximum suppression, and building instance masks from the prototypes on
// demand.
#include "segmentation/segmora/fast_sam_session.h"

#include "segmentation/segmora/console.h"
#include "segmentation/segmora/image_fit.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace segmora {

// Off by default and shared by every session.
std::atomic<bool> FastSamSession::timingLogsEnabled{false};

namespace {

// Fractional milliseconds since `startNanos`.
double msSince(qint64 startNanos) { return double(monotonicNanos() - startNanos) / 1e6; }

SamError missingOutputs() {
    return SamError::invalidModelOutput(QStringLiteral("FastSAM detector missing one of boxes/scores/mask_coeffs/mask_protos"));
}

}  // namespace

FastSamSession::FastSamSession(const ModelRef& model, const RuntimeConfig& config) {
    detector_ = Model::load(model.detectorURL, ModelConfiguration::from(config));
    std::optional<InputDescription> desc = detector_->inputDescription(inputName_);
    // The standard FastSAM/YOLO TorchScript export takes its one input as "x" and states its size
    // in the archive metadata ("imgsz"); that input is the image.
    const std::vector<std::string> names = detector_->inputNames();
    // This fallback runs only when the named input is missing, the model has exactly one input,
    // and its metadata holds "imgsz".
    if (!desc && names.size() == 1 && detector_->metadata().contains(QLatin1String("imgsz"))) {
        inputName_ = names.front();
        desc = detector_->inputDescription(inputName_);
    }
    if (!desc) throw SamError::invalidModelOutput(QStringLiteral("FastSAM: 'image' input not found in model"));
    // An image-kind input gives its size as a pixel width. A tensor input takes its last
    // dimension, or 640 when no shape is stated.
    if (desc->kind == InputDescription::Kind::image) {
        inputIsImage_ = true;
        inputSize_ = desc->pixelWidth;
    } else {
        inputIsImage_ = false;
        inputSize_ = desc->shape.empty() ? 640 : int(desc->shape.back());
    }
    // Sizes outside 1…8192 are refused.
    if (inputSize_ <= 0 || inputSize_ > 8192)
        throw SamError::invalidModelOutput(QStringLiteral("FastSAM: 'image' input not found in model"));
    // The prototype grid is a quarter of the input side; 640 gives 160. readOutputs checks the
    // prototype outputs against this size.
    protoSize_ = inputSize_ / 4;
    consoleLine(QStringLiteral("[FastSAM] init: inputSize=%1 protoSize=%2 imageInput=%3")
                    .arg(inputSize_)
                    .arg(protoSize_)
                    .arg(inputIsImage_ ? "true" : "false"));
}

std::unique_ptr<FastSamSession> FastSamSession::fromResource(const QString& name, const RuntimeConfig& config,
                                                             const QStringList& directories) {
    return std::make_unique<FastSamSession>(ModelRef::fromResource(name, directories), config);
}

// Scales the longer side to S, keeps the aspect ratio, and centres the result. For example,
// 1920×1080 with S 640 gives scale 1/3, a 640×360 placement, padX 0 and padY 140.
FastSamSession::LetterboxTransform FastSamSession::letterbox(int width, int height, int S) {
    LetterboxTransform t;
    // The floor of 1 prevents a division by zero for an empty size.
    t.scale = float(S) / float(std::max(std::max(width, height), 1));
    t.scaledWidth = int(t.scale * float(width));
    t.scaledHeight = int(t.scale * float(height));
    t.padX = (S - t.scaledWidth) / 2;
    t.padY = (S - t.scaledHeight) / 2;
    t.originalWidth = width;
    t.originalHeight = height;
    return t;
}

// Finds the image's part of the prototype grid. Continuing the example, r 0.25 gives 160×90 at
// origin (0, 35). Without a detection the default geometry is returned.
FastSamSession::CropGeometry FastSamSession::crop() const {
    CropGeometry g;
    if (!transform_) return g;
    const float r = float(protoSize_) / float(inputSize_);
    g.width = std::max(1, int(std::lround(r * float(transform_->scaledWidth))));
    g.height = std::max(1, int(std::lround(r * float(transform_->scaledHeight))));
    g.originX = int(std::lround(r * float(transform_->padX)));
    g.originY = int(std::lround(r * float(transform_->padY)));
    return g;
}

MultiArray FastSamSession::pooledBuffer() {
    // Reusable S×S BGRA input buffers, at least three, made on first need.
    try {
        // The pool is filled with three buffers on first use, and they are handed out in rotation
        // by nextBuffer_.
        if (bufferPool_.empty())
            for (int i = 0; i < 3; ++i) bufferPool_.push_back(MultiArray::bytes({1, inputSize_, inputSize_, 4}));
        MultiArray buffer = bufferPool_[nextBuffer_++ % bufferPool_.size()];
        return buffer;
    } catch (const std::exception&) {
        // If allocation fails, the pool is emptied and one standalone buffer is tried instead.
        bufferPool_.clear();
    }
    try {
        return MultiArray::bytes({1, inputSize_, inputSize_, 4});
    } catch (const std::exception&) {
        // If even that fails, a preprocessing error is thrown.
        throw SamError::preprocessingFailed(QStringLiteral("CVPixelBuffer create failed (status=%1)").arg(-1));
    }
}

MultiArray FastSamSession::letterboxImage(const QImage& image, const LetterboxTransform& t, bool highQuality) {
    const int S = inputSize_;
    const PremultipliedPixels source = premultipliedPixels(image);
    if (source.mat.empty()) throw SamError::preprocessingFailed(QStringLiteral("Failed to create context"));
    // The source scaled to its placement, then drawn over mid-grey: c + (255 − a)·128/255 per channel.
    cv::Mat scaled;
    // A zero-size placement leaves `scaled` empty, so the loops below draw nothing and the input
    // stays all grey.
    if (t.scaledWidth > 0 && t.scaledHeight > 0) {
        scaled.create(t.scaledHeight, t.scaledWidth, CV_8UC4);
        scalePixels(source.mat, scaled, highQuality);
    }
    // Indices are chosen from the source's channel order, so the image buffer always receives B,
    // G, R, A and the tensor R, G, B planes.
    const int red = source.bgra ? 2 : 0, blue = source.bgra ? 0 : 2;
    // Blends a premultiplied channel over grey 128, rounding to nearest. Fully transparent black
    // gives (0·… + 32640 + 127) / 255 = 128; an opaque channel is kept unchanged.
    auto over = [](uint8_t c, uint8_t a) { return uint8_t(c + ((255 - a) * 128 + 127) / 255); };
    if (inputIsImage_) {
        MultiArray buffer = pooledBuffer();
        uint8_t* pixels = buffer.byteData();
        if (!pixels) throw SamError::preprocessingFailed(QStringLiteral("No pixel data"));
        // The padding is filled with the same mid-grey.
        std::fill_n(pixels, size_t(S) * S * 4, uint8_t(128));
        for (int y = 0; y < scaled.rows; ++y) {
            const uint8_t* in = scaled.ptr<uint8_t>(y);
            // Each destination row is offset by the padding on both axes.
            uint8_t* out = pixels + (size_t(t.padY + y) * S + t.padX) * 4;
            for (int x = 0; x < scaled.cols; ++x, in += 4, out += 4) {
                const uint8_t a = in[3];
                out[0] = over(in[blue], a);
                out[1] = over(in[1], a);
                out[2] = over(in[red], a);
                // Alpha goes through the same blend, so a=0 becomes 128 and a=255 stays 255.
                out[3] = over(a, a);
            }
        }
        return buffer;
    }
    // Planar 1×3×S×S floats in 0…1, with the padding at 128/255.
    MultiArray input = MultiArray::filled({1, 3, S, S}, 128.0f / 255.0f);
    float* planes = input.floatData();
    const size_t plane = size_t(S) * S;
    for (int y = 0; y < scaled.rows; ++y) {
        const uint8_t* in = scaled.ptr<uint8_t>(y);
        const size_t offset = size_t(t.padY + y) * S + t.padX;
        // The three planes follow one another, each S² floats long.
        float* r = planes + offset;
        float* g = r + plane;
        float* b = g + plane;
        for (int x = 0; x < scaled.cols; ++x, in += 4) {
            const uint8_t a = in[3];
            r[x] = float(over(in[red], a)) / 255.0f;
            g[x] = float(over(in[1], a)) / 255.0f;
            b[x] = float(over(in[blue], a)) / 255.0f;
        }
    }
    return input;
}

MultiArray FastSamSession::letterboxFrame(const BgraFrame& frame, const LetterboxTransform& t) {
    // Frames are refused when they have no data, an empty size, or rows shorter than width × 4
    // bytes.
    if (!frame.data || frame.width <= 0 || frame.height <= 0 || frame.bytesPerLine < qsizetype(frame.width) * 4) {
        if (inputIsImage_) throw SamError::preprocessingFailed(QStringLiteral("No pixel data"));
        throw SamError::preprocessingFailed(QStringLiteral("CVPixelBuffer → CGImage failed"));
    }
    // Camera frames are opaque, so their bytes are premultiplied already and are read in place.
    const QImage view(frame.data, frame.width, frame.height, frame.bytesPerLine, QImage::Format_ARGB32_Premultiplied);
    // Frames use high-quality scaling; still images go through detect(QImage) with it off.
    return letterboxImage(view, t, true);
}

void FastSamSession::detect(const QImage& image) {
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        throw SamError::preprocessingFailed(QStringLiteral("Failed to create context"));
    const LetterboxTransform t = letterbox(image.width(), image.height(), inputSize_);
    // Still images record no letterbox time and never log timing.
    const MultiArray input = letterboxImage(image, t, false);
    run(input, t, false);
}

void FastSamSession::detect(const BgraFrame& frame) {
    const qint64 start = monotonicNanos();
    const LetterboxTransform t = letterbox(frame.width, frame.height, inputSize_);
    const MultiArray input = letterboxFrame(frame, t);
    // Letterbox time is recorded, and frame timing logged, only for image-input models.
    if (inputIsImage_) lastLetterboxMs_ = msSince(start);
    run(input, t, inputIsImage_);
}

void FastSamSession::run(const MultiArray& input, const LetterboxTransform& t, bool logTiming) {
    const qint64 start = monotonicNanos();
    // All outputs are read and checked before any member changes, so a failing prediction or a bad
    // shape leaves the previous detection in place.
    const FeatureMap outputs = detector_->predict({{inputName_, input}});
    const qint64 predicted = monotonicNanos();
    Outputs o = readOutputs(outputs);
    // The transform and the outputs change together, so queries never mix two detections.
    transform_ = t;
    boxes_ = std::move(o.boxes);
    scores_ = std::move(o.scores);
    coeffs_ = std::move(o.coeffs);
    protos_ = std::move(o.protos);
    numAnchors_ = o.numAnchors;
    numMaskCoeffs_ = o.numMaskCoeffs;
    // Timings are kept only for image-input models, the only case in which they are logged.
    if (inputIsImage_) {
        lastPredictMs_ = double(predicted - start) / 1e6;
        lastReadMs_ = msSince(predicted);
    }
    if (logTiming && timingLogsEnabled.load(std::memory_order_relaxed)) {
        char line[128];
        std::snprintf(line, sizeof line, "[FastSAM] letterbox=%.1f predict=%.1f read=%.1f ms", lastLetterboxMs_, lastPredictMs_,
                      lastReadMs_);
        consoleLine(QString::fromUtf8(line));
    }
}

// Accepts two output layouts: four named outputs, or the standard predictions and prototypes pair.
FastSamSession::Outputs FastSamSession::readOutputs(const FeatureMap& outputs) const {
    Outputs o;
    const MultiArray* boxes = nullptr;
    const MultiArray* scores = nullptr;
    const MultiArray* coeffs = nullptr;
    const MultiArray* protos = nullptr;
    auto find = [&](const char* name) -> const MultiArray* {
        const auto it = outputs.find(name);
        return it != outputs.end() && it->second.isValid() ? &it->second : nullptr;
    };
    boxes = find("boxes");
    scores = find("scores");
    coeffs = find("mask_coeffs");
    protos = find("mask_protos");
    const int P = protoSize_;
    if (boxes && scores && coeffs && protos) {
        // N is the number of anchors, from the last dimension of boxes. C is the number of classes
        // (1 for rank below 2). M, from prototype dimension 1, is the number of mask coefficients.
        const int64_t N = boxes->shape().empty() ? 0 : boxes->shape().back();
        const int64_t C = scores->rank() < 2 ? 1 : scores->dim(1);
        const int64_t M = protos->rank() == 4 ? protos->dim(1) : 0;
        // The element counts must agree exactly: boxes 4N, scores C·N, coefficients M·N and
        // prototypes M·P·P. Because P is protoSize_, the prototypes must be a quarter of the input
        // size.
        const bool fits = boxes->count() == 4 * N && scores->count() == C * N && M > 0 && coeffs->count() == M * N &&
                          protos->count() == M * P * P && N <= INT32_MAX;
        if (!fits)
            throw SamError::invalidModelOutput(QStringLiteral("FastSAM detector outputs have unexpected shapes: boxes %1, scores %2, "
                                                              "mask_coeffs %3, mask_protos %4")
                                                   .arg(shapeText(boxes->shape()), shapeText(scores->shape()),
                                                        shapeText(coeffs->shape()), shapeText(protos->shape())));
        o.numAnchors = int(N);
        o.numMaskCoeffs = int(M);
        o.boxes = boxes->toFloatVector();
        o.coeffs = coeffs->toFloatVector();
        o.protos = protos->toFloatVector();
        const std::vector<float> raw = scores->toFloatVector();
        o.scores.assign(size_t(N), 0.0f);
        // The per-anchor score is the maximum over the classes, read class-major at c·N + i.
        // Starting from 0 clamps negative scores to 0.
        for (int64_t c = 0; c < C; ++c)
            for (int64_t i = 0; i < N; ++i) o.scores[size_t(i)] = std::max(o.scores[size_t(i)], raw[size_t(c * N + i)]);
        return o;
    }
    // The standard export: predictions [1, 4 + C + M, N] and prototypes [1, M, P, P] in one output pair.
    const MultiArray* predictions = nullptr;
    protos = nullptr;
    for (const auto& [name, array] : outputs) {
        // The first rank-3 and first rank-4 outputs in the map's iteration order are taken.
        if (array.rank() == 3 && !predictions) predictions = &array;
        else if (array.rank() == 4 && !protos) protos = &array;
    }
    // A model that names boxes or scores but lacks the other named outputs is an error, not a
    // fallback to this layout.
    if (!predictions || !protos || outputs.count("boxes") || outputs.count("scores")) throw missingOutputs();
    const int64_t M = protos->dim(1);
    const int64_t K = predictions->dim(1);
    const int64_t N = predictions->dim(2);
    // The predictions must have room for four box rows, at least one class and the M coefficient
    // rows. K 37 with M 32 leaves C 1.
    if (predictions->dim(0) != 1 || protos->dim(0) != 1 || K < 4 + 1 + M || M <= 0 || protos->dim(2) != P ||
        protos->dim(3) != P || N > INT32_MAX)
        throw SamError::invalidModelOutput(QStringLiteral("FastSAM detector outputs have unexpected shapes: predictions %1, prototypes %2")
                                               .arg(shapeText(predictions->shape()), shapeText(protos->shape())));
    const int64_t C = K - 4 - M;
    const std::vector<float> all = predictions->toFloatVector();
    o.numAnchors = int(N);
    o.numMaskCoeffs = int(M);
    // Each row is N long. Rows 0–3 are the box, then the C class rows, then the coefficients to
    // the end. With N 8400 and C 1, the coefficients start at element 42000.
    o.boxes.assign(all.begin(), all.begin() + 4 * N);
    o.coeffs.assign(all.begin() + (4 + C) * N, all.end());
    o.protos = protos->toFloatVector();
    o.scores.assign(size_t(N), 0.0f);
    for (int64_t c = 0; c < C; ++c)
        for (int64_t i = 0; i < N; ++i) o.scores[size_t(i)] = std::max(o.scores[size_t(i)], all[size_t((4 + c) * N + i)]);
    return o;
}

void FastSamSession::requireDetection() const {
    // Queries before any detect, after clear, or after a detection with no anchors throw
    // imageNotSet.
    if (!transform_ || numAnchors_ < 1) throw SamError::imageNotSet();
}

// Boxes with negative extent count as zero area, and a zero union gives 0 rather than a division
// by zero.
float FastSamSession::iou(const SamBox& a, const SamBox& b) {
    const float iw = std::max(0.0f, std::min(a.x1, b.x1) - std::max(a.x0, b.x0));
    const float ih = std::max(0.0f, std::min(a.y1, b.y1) - std::max(a.y0, b.y0));
    const float inter = iw * ih;
    const float areaA = std::max(0.0f, a.x1 - a.x0) * std::max(0.0f, a.y1 - a.y0);
    const float areaB = std::max(0.0f, b.x1 - b.x0) * std::max(0.0f, b.y1 - b.y0);
    const float uni = areaA + areaB - inter;
    return uni > 0 ? inter / uni : 0.0f;
}

std::vector<FastSamSession::Candidate> FastSamSession::candidates(const Options& options) const {
    requireDetection();
    const LetterboxTransform& t = *transform_;
    const int N = numAnchors_;
    std::vector<Candidate> list;
    for (int i = 0; i < N; ++i) {
        const float score = scores_[size_t(i)];
        // The negated comparison also drops NaN scores.
        if (!(score >= options.confidenceThreshold)) continue;
        // Boxes are centre x, centre y, width and height, each a row of N, in detector-input
        // pixels.
        const float cx = boxes_[size_t(i)], cy = boxes_[size_t(N + i)];
        const float w = boxes_[size_t(2 * N + i)], h = boxes_[size_t(3 * N + i)];
        Candidate c;
        c.anchor = i;
        c.score = score;
        c.box640 = {cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
        // Undoes the padding and scale, then clamps to the original image. In the 1920×1080
        // example, y 500 maps to (500 − 140) × 3 = 1080.
        auto mapX = [&](float x) { return std::clamp((x - float(t.padX)) / t.scale, 0.0f, float(t.originalWidth)); };
        auto mapY = [&](float y) { return std::clamp((y - float(t.padY)) / t.scale, 0.0f, float(t.originalHeight)); };
        c.imageBox = {mapX(c.box640.x0), mapY(c.box640.y0), mapX(c.box640.x1), mapY(c.box640.y1)};
        list.push_back(c);
    }
    // Stable, so equal scores keep anchor order.
    std::stable_sort(list.begin(), list.end(), [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    std::vector<Candidate> kept;
    std::vector<bool> suppressed(list.size(), false);
    // Greedy non-maximum suppression: each kept candidate suppresses later ones whose IoU exceeds
    // the threshold, and suppressed candidates suppress nothing.
    for (size_t i = 0; i < list.size(); ++i) {
        if (suppressed[i]) continue;
        kept.push_back(list[i]);
        for (size_t j = i + 1; j < list.size(); ++j)
            if (!suppressed[j] && iou(list[i].imageBox, list[j].imageBox) > options.iouThreshold) suppressed[j] = true;
    }
    // A negative maxInstances counts as 0. The cut comes after suppression, so the highest-scoring
    // survivors remain.
    if (int(kept.size()) > std::max(options.maxInstances, 0)) kept.resize(size_t(std::max(options.maxInstances, 0)));
    return kept;
}

std::array<uint8_t, 3> FastSamSession::goldenRatioColor(int index) {
    double intPart;
    // Multiplying the index by the golden-ratio fraction and keeping the fractional part spreads
    // the hues apart; index 1 gives 0.618 and index 2 gives 0.236.
    const float hue = float(std::modf(double(index) * 0.618034, &intPart));
    const float s = 0.75f, v = 1.0f;
    const float h6 = hue * 6.0f;
    // HSV to RGB with saturation 0.75 and value 1, using the sixth of the hue circle. Index 1 has
    // h6 3.708, so sector 3 and f 0.708, giving (63, 119, 255).
    const int sector = int(h6) % 6;
    const float f = h6 - float(int(h6));
    const float p = v * (1 - s), q = v * (1 - s * f), u = v * (1 - s * (1 - f));
    float r = 0, g = 0, b = 0;
    switch (sector) {
    case 0: r = v, g = u, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = u; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = u, g = p, b = v; break;
    default: r = v, g = p, b = q; break;
    }
    // Channels are truncated rather than rounded.
    return {uint8_t(int(r * 255)), uint8_t(int(g * 255)), uint8_t(int(b * 255))};
}

void FastSamSession::resetTracks() {
    tracks_.clear();
    // Ids restart at 0, so track colours repeat from the start of the sequence.
    nextTrackID_ = 0;
}

void FastSamSession::clear() {
    // After clearing, queries throw until the next detect. The tracks are reset too, while the
    // input buffer pool is kept.
    transform_.reset();
    boxes_.clear();
    scores_.clear();
    coeffs_.clear();
    protos_.clear();
    numAnchors_ = 0;
    resetTracks();
}

}  // namespace segmora
