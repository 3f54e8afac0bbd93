// SPDX-License-Identifier: GPL-3.0-or-later
// FastSAM queries: mask probabilities from coefficients × prototypes, binary masks, instances, the
// colour overlay and tracking.
#include "segmentation/segmora/console.h"
#include "segmentation/segmora/fast_sam_session.h"
#include "segmentation/segmora/postprocessor.h"

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace segmora {

namespace {

// The argument is clamped to ±50 so exp cannot overflow; at the clamps the result is effectively 0
// or 1.
float sigmoid(float v) { return 1.0f / (1.0f + std::exp(-std::clamp(v, -50.0f, 50.0f))); }

// Tests sigmoid(v) > threshold. Far from the threshold's logit the answer is decided without the
// exponential; near it the exact sigmoid decides, so the result equals thresholding every sigmoid.
class ProbabilityTest {
public:
    explicit ProbabilityTest(float threshold) : threshold_(threshold) {
        // Only thresholds strictly between 0 and 1 have a finite logit. For any other threshold
        // banded_ stays false and every value goes through the exact sigmoid.
        if (threshold > 0 && threshold < 1) {
            logit_ = std::log(threshold / (1 - threshold));
            // The band widens as the threshold nears 0 or 1, where float sigmoid values lose
            // precision. At threshold 0.5 the logit is 0 and the band is 1e-4 + 1e-5 / 0.25 =
            // 1.4e-4.
            band_ = 1e-4f + 1e-5f / (threshold * (1 - threshold));
            // A band of 1 or more, which only thresholds extremely close to 0 or 1 produce, turns
            // the shortcut off.
            banded_ = std::isfinite(logit_) && band_ < 1.0f;
        }
    }
    bool operator()(float v) const {
        if (banded_) {
            if (v > logit_ + band_) return true;
            if (v < logit_ - band_) return false;
        }
        // Values inside the band, and all values when unbanded, are decided by the exact sigmoid
        // against the threshold.
        return sigmoid(v) > threshold_;
    }

private:
    float threshold_;
    float logit_ = 0, band_ = 0;
    bool banded_ = false;
};

struct BoxSpan {
    int x0, y0, x1, y1;  // crop coordinates, clipped, exclusive ends
};

// Colour given to the single instances returned by instanceAt and instanceFor.
constexpr std::array<uint8_t, 3> kInstanceBlue{30, 144, 255};

}  // namespace

// The coefficients are stored one coefficient plane after another, so coefficient j of anchor a is
// at coeffs_[j·N + a]. A gathers them into one row of K per candidate, in list order.
std::unique_ptr<float[]> FastSamSession::maskLogits(const std::vector<Candidate>& list) const {
    // M = A × protos: A is n × K (the candidates' coefficients), protos K × P². One single-precision product.
    const int n = int(list.size());
    const int K = numMaskCoeffs_;
    const int PP = protoSize_ * protoSize_;
    const int N = numAnchors_;
    std::vector<float> A(size_t(n) * K);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < K; ++j) A[size_t(i) * K + j] = coeffs_[size_t(j) * N + list[size_t(i)].anchor];
    // Every element is written by the product (beta 0), so the buffer is not cleared first.
    std::unique_ptr<float[]> M(new float[size_t(std::max(n, 1)) * PP]);
    // A single candidate uses a matrix-vector product: protos (K × P²) transposed times its K
    // coefficients. With K 32 and P 160 that gives 25600 logits.
    if (n == 1)
        cblas_sgemv(CblasRowMajor, CblasTrans, K, PP, 1.0f, protos_.data(), PP, A.data(), 1, 0.0f, M.get(), 1);
    else if (n > 1)
        cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, n, PP, K, 1.0f, A.data(), K, protos_.data(), PP, 0.0f, M.get(), PP);
    // Candidate k's P×P logits start at offset k·P², in prototype-grid row-major order.
    return M;
}

std::vector<uint8_t> FastSamSession::binaryMask(const float* logits, const Candidate& c, float maskThreshold) const {
    const CropGeometry g = crop();
    const int P = protoSize_;
    // r converts detector-input pixels to prototype cells; with a 640 input and 160 prototypes it
    // is 0.25.
    const float r = float(P) / float(inputSize_);
    std::vector<uint8_t> mask(size_t(g.width) * g.height, 0);
    // The candidate's box is scaled to prototype cells and shifted by the crop origin, so it is in
    // crop coordinates. Only cells inside the box can be set, even where the logits elsewhere are
    // high.
    const int x0 = int(std::lround(r * c.box640.x0 - float(g.originX)));
    const int y0 = int(std::lround(r * c.box640.y0 - float(g.originY)));
    const int x1 = int(std::lround(r * c.box640.x1 - float(g.originX)));
    const int y1 = int(std::lround(r * c.box640.y1 - float(g.originY)));
    const ProbabilityTest above(maskThreshold);
    // Crop cells are inside the prototype grid by construction of the crop geometry.
    const int yEnd = std::min({g.height, y1, P - g.originY});
    const int xEnd = std::min({g.width, x1, P - g.originX});
    for (int y = std::max(y0, 0); y < yEnd; ++y) {
        // The crop origin is added back to index the full prototype grid.
        const float* row = logits + size_t(g.originY + y) * P + g.originX;
        uint8_t* out = mask.data() + size_t(y) * g.width;
        for (int x = std::max(x0, 0); x < xEnd; ++x)
            if (above(row[x])) out[x] = 255;
    }
    // Crop-sized, row-major, with each byte either 0 or 255.
    return mask;
}

FastSamSession::Instance FastSamSession::makeInstance(const float* logits, const Candidate& c, float maskThreshold,
                                                      std::array<uint8_t, 3> color) const {
    const CropGeometry g = crop();
    Instance instance;
    instance.mask.width = g.width;
    instance.mask.height = g.height;
    // The mask is at crop (prototype) resolution, not at the original image's size.
    instance.mask.alpha = binaryMask(logits, c, maskThreshold);
    instance.mask.score = c.score;
    instance.mask.cgImage = Postprocessor::maskImage(instance.mask.alpha.data(), g.width, g.height, color[0], color[1], color[2]);
    instance.box = c.imageBox;
    instance.score = c.score;
    return instance;
}

// Colours come from each candidate's rank in the list, so the same object can change colour
// between detections; overlayImage can use tracking to avoid this.
std::vector<FastSamSession::Instance> FastSamSession::instances(const Options& options) const {
    const std::vector<Candidate> list = candidates(options);
    std::vector<Instance> out;
    if (list.empty()) return out;
    // One product computes the logits of every candidate at once.
    const std::unique_ptr<float[]> M = maskLogits(list);
    const size_t PP = size_t(protoSize_) * protoSize_;
    out.reserve(list.size());
    for (size_t k = 0; k < list.size(); ++k)
        out.push_back(makeInstance(M.get() + k * PP, list[k], options.maskThreshold, goldenRatioColor(int(k))));
    return out;
}

// Matches candidates to the previous tracks greedily. Every pair above the IoU threshold is
// considered, strongest overlap first, and each candidate and each track is used at most once.
std::vector<std::array<uint8_t, 3>> FastSamSession::trackedColors(const std::vector<Candidate>& list) {
    struct Pair {
        size_t candidate, track;
        float iou;
    };
    std::vector<Pair> pairs;
    for (size_t i = 0; i < list.size(); ++i)
        for (size_t j = 0; j < tracks_.size(); ++j) {
            const float v = iou(list[i].imageBox, tracks_[j].box);
            if (v > trackIoUThreshold_) pairs.push_back({i, j, v});
        }
    // Stable, so pairs with equal IoU keep candidate-then-track order.
    std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.iou > b.iou; });
    std::vector<int> trackOf(list.size(), -1);
    std::vector<bool> trackUsed(tracks_.size(), false);
    for (const Pair& p : pairs) {
        if (trackOf[p.candidate] >= 0 || trackUsed[p.track]) continue;
        trackOf[p.candidate] = int(p.track);
        trackUsed[p.track] = true;
    }
    std::vector<Track> next;
    std::vector<std::array<uint8_t, 3>> colors;
    for (size_t i = 0; i < list.size(); ++i) {
        Track t;
        if (trackOf[i] >= 0) {
            // A matched candidate keeps the track's id and colour.
            t = tracks_[size_t(trackOf[i])];
        } else {
            // An unmatched candidate starts a new track, whose colour follows from its id.
            t.id = nextTrackID_++;
            t.color = goldenRatioColor(t.id);
        }
        t.box = list[i].imageBox;
        t.missed = 0;
        next.push_back(t);
        colors.push_back(t.color);
    }
    for (size_t j = 0; j < tracks_.size(); ++j) {
        // Unmatched tracks are carried on with one more miss until the count would exceed
        // trackMaxAge_. With age 3, a track survives three missed detections and is dropped at the
        // fourth.
        if (trackUsed[j] || tracks_[j].missed + 1 > trackMaxAge_) continue;
        Track t = tracks_[j];
        t.missed += 1;
        next.push_back(t);
    }
    // The new list holds the current candidates first, in candidate order, then the aged tracks.
    tracks_ = std::move(next);
    // The colours are parallel to `list`, one per candidate.
    return colors;
}

std::optional<QImage> FastSamSession::overlayImage(const Options& options) {
    const qint64 start = monotonicNanos();
    // The destructor records the postprocessing time and logs it on every exit, including the
    // early nullopt returns.
    struct PostClock {
        FastSamSession& session;
        qint64 start;
        ~PostClock() {
            session.lastPostMs_ = double(monotonicNanos() - start) / 1e6;
            if (timingLogsEnabled.load(std::memory_order_relaxed)) {
                char line[64];
                std::snprintf(line, sizeof line, "[FastSAM] postproc=%.1f ms", session.lastPostMs_);
                consoleLine(QString::fromUtf8(line));
            }
        }
    } clock{*this, start};

    const std::vector<Candidate> list = candidates(options);
    // With no candidates, no image is made and the tracks are left unchanged, because
    // trackedColors is not called.
    if (list.empty()) return std::nullopt;
    const std::unique_ptr<float[]> M = maskLogits(list);
    if (timingLogsEnabled.load(std::memory_order_relaxed)) {
        char line[96];
        std::snprintf(line, sizeof line, "[FastSAM]   N=%d candidates+sgemm=%.1f ms", int(list.size()),
                      double(monotonicNanos() - start) / 1e6);
        consoleLine(QString::fromUtf8(line));
    }
    std::vector<std::array<uint8_t, 3>> colors;
    if (trackColors) {
        colors = trackedColors(list);
    } else {
        for (size_t k = 0; k < list.size(); ++k) colors.push_back(goldenRatioColor(int(k)));
    }
    const CropGeometry g = crop();
    // The alpha byte is written as 255, so the premultiplied colour bytes equal the plain colour.
    QImage image(g.width, g.height, QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull()) return std::nullopt;
    image.fill(Qt::transparent);
    const size_t PP = size_t(protoSize_) * protoSize_;
    for (size_t k = 0; k < list.size(); ++k) {
        const std::vector<uint8_t> mask = binaryMask(M.get() + k * PP, list[k], options.maskThreshold);
        // Bytes in R, G, B, A order match the RGBA8888 memory layout; copying them into one word
        // lets each covered pixel be stored with a single write.
        const uint8_t px[4] = {colors[k][0], colors[k][1], colors[k][2], 255};
        uint32_t value;
        std::memcpy(&value, px, 4);
        for (int y = 0; y < g.height; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
            const uint8_t* m = mask.data() + size_t(y) * g.width;
            // Later candidates overwrite earlier ones. Because the list runs from highest to
            // lowest score, where masks overlap the lower-scoring candidate's colour shows.
            for (int x = 0; x < g.width; ++x)
                if (m[x]) row[x] = value;
        }
    }
    return image;
}

// x and y are in original-image pixels, the same space as imageBox.
std::optional<FastSamSession::Instance> FastSamSession::instanceAt(double x, double y, const Options& options) const {
    std::vector<Candidate> hits;
    for (const Candidate& c : candidates(options))
        if (x >= c.imageBox.x0 && x <= c.imageBox.x1 && y >= c.imageBox.y0 && y <= c.imageBox.y1) hits.push_back(c);
    if (hits.empty()) return std::nullopt;
    // Smallest box first, so an object nested inside a larger one is preferred when its mask
    // covers the point.
    std::vector<Candidate> bySize = hits;
    auto area = [](const SamBox& b) { return std::max(0.0f, b.x1 - b.x0) * std::max(0.0f, b.y1 - b.y0); };
    std::stable_sort(bySize.begin(), bySize.end(), [&](const Candidate& a, const Candidate& b) { return area(a.imageBox) < area(b.imageBox); });
    const CropGeometry g = crop();
    // The point is mapped to a crop cell by proportion, since the crop spans the whole image.
    // Points on the far edge give an index equal to the width and fail the bounds test.
    const int cellX = int(x / double(transform_->originalWidth) * g.width);
    const int cellY = int(y / double(transform_->originalHeight) * g.height);
    for (const Candidate& c : bySize) {
        // Masks are computed one candidate at a time, stopping at the first whose mask covers the
        // point.
        const std::unique_ptr<float[]> row = maskLogits({c});
        const Instance instance = makeInstance(row.get(), c, options.maskThreshold, kInstanceBlue);
        // Mask bytes are 0 or 255, so 128 or more means the cell is set.
        if (cellX >= 0 && cellX < g.width && cellY >= 0 && cellY < g.height &&
            instance.mask.alpha[size_t(cellY) * g.width + cellX] >= 128)
            return instance;
    }
    // When no mask covers the point, the highest-scoring box that contains it is used; on ties the
    // earliest candidate wins.
    const Candidate* best = &hits.front();
    for (const Candidate& c : hits)
        if (c.score > best->score) best = &c;
    const std::unique_ptr<float[]> row = maskLogits({*best});
    return makeInstance(row.get(), *best, options.maskThreshold, kInstanceBlue);
}

std::optional<FastSamSession::Instance> FastSamSession::instanceFor(const SamBox& box, const Options& options) const {
    const std::vector<Candidate> list = candidates(options);
    if (list.empty()) return std::nullopt;
    // Even with no overlap at all the first candidate wins, since an IoU of 0 beats the starting
    // -1; the first candidate is the highest-scoring.
    size_t best = 0;
    float bestIoU = -1;
    for (size_t i = 0; i < list.size(); ++i) {
        const float v = iou(list[i].imageBox, box);
        if (v > bestIoU) {
            bestIoU = v;
            best = i;
        }
    }
    const std::unique_ptr<float[]> row = maskLogits({list[best]});
    return makeInstance(row.get(), list[best], options.maskThreshold, kInstanceBlue);
}

}  // namespace segmora
