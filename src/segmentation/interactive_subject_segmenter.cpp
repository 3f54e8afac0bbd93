// SPDX-License-Identifier: GPL-3.0-or-later
// The interactive segmenter: its queue, the MobileSAM path (encode once per bitmap, point prompt,
// box retry) and the model-free path, both choosing masks by the same ranking.
#include "interactive_subject_segmenter.h"

#include "classical_segmentation.h"
#include "core/log.h"
#include "render/composition/image_composer.h"
#include "segmentation/segmora/model_refs.h"
#include "segmentation/segmora/sam_session.h"

#include <QMutex>
#include <QMutexLocker>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <future>

namespace tessivo {

namespace {

// The colour a mask image carries under its alpha.
constexpr int kMaskRed = 30, kMaskGreen = 144, kMaskBlue = 255;

// Any exception from building the SamSession escapes the constructor; run() catches it from the
// factory and uses the model-free path instead.
class MobileSamSession final : public InteractiveSubjectSegmenter::Session {
public:
    MobileSamSession() {
        segmora::RuntimeConfig config;
        config.computeUnits = segmora::RuntimeConfig::ComputeUnits::neuralEnginePreferred;
        config.enableFP16 = true;
        session_ = std::make_unique<segmora::SamSession>(segmora::SamModelRef::fromResources(), config);
    }
    void setImage(const QImage& image) override { session_->setImage(image); }
    segmora::SamResult predict(const std::vector<segmora::SamPoint>& points, const std::optional<segmora::SamBox>& box,
                               const segmora::SamOptions& options) override {
        // Passes no previous mask to the model (the third argument), so each prediction starts
        // from the points and box alone.
        return session_->predict(points, box, std::nullopt, options);
    }
    void clearImage() override { session_->clearImage(); }

private:
    std::unique_ptr<segmora::SamSession> session_;
};

// Writes premultiplied pixels: each colour channel is scaled by alpha, so alpha 128 gives red
// 30*128/255 = 15. The result is a null image when the alpha buffer is shorter than width*height
// or the image cannot be allocated.
QImage maskImageFromAlpha(const std::vector<uint8_t>& alpha, int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull() || alpha.size() < size_t(width) * height) return {};
    for (int y = 0; y < height; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const uint8_t* a = alpha.data() + size_t(y) * width;
        for (int x = 0; x < width; ++x)
            row[x] = qRgba(kMaskRed * a[x] / 255, kMaskGreen * a[x] / 255, kMaskBlue * a[x] / 255, a[x]);
    }
    return image;
}

// Copies the CV_8U mask row by row into a packed buffer, so a mask with row padding still lines up
// with width*height indexing.
segmora::SamMask samMaskFrom(const cv::Mat& mask, float score) {
    segmora::SamMask m;
    m.width = mask.cols;
    m.height = mask.rows;
    m.score = score;
    m.alpha.resize(size_t(m.width) * m.height);
    for (int y = 0; y < mask.rows; ++y) std::memcpy(m.alpha.data() + size_t(y) * m.width, mask.ptr<uchar>(y), size_t(m.width));
    return m;
}

}  // namespace

// Shared by the public methods and the jobs they queue; reset's job holds a raw pointer to it,
// which the destructor keeps valid by waiting for the queue.
struct InteractiveSubjectSegmenter::State {
    explicit State(SessionFactory f) : factory(std::move(f)) {}
    SessionFactory factory;
    // Every segmentation and reset runs on this one serial queue, in the order it was submitted.
    SerialExecutor queue{QStringLiteral("com.tessivo.interactive-subject-segmenter")};
    // Touched only on the queue; the mutex lets tests read them from outside.
    mutable QMutex mutex;
    // Created on the first stroke by run(). It stays null when the factory fails, and the factory
    // is then tried again on the next stroke.
    std::unique_ptr<Session> session;
    // The signature of the bitmap whose encoding the session holds; it is empty when no encoding
    // is held.
    std::optional<QString> preparedImageSignature;
    // Counts encode attempts, failed ones included, because it is incremented before setImage.
    int encodes = 0;
};

InteractiveSubjectSegmenter::SessionFactory InteractiveSubjectSegmenter::mobileSamFactory() {
    return [] { return std::unique_ptr<Session>(std::make_unique<MobileSamSession>()); };
}

InteractiveSubjectSegmenter::InteractiveSubjectSegmenter(SessionFactory factory) : state_(std::make_unique<State>(std::move(factory))) {}

// Waits for queued jobs before state_ is destroyed, since those jobs read it.
InteractiveSubjectSegmenter::~InteractiveSubjectSegmenter() { state_->queue.waitForIdle(); }

// The job captures the caller's locals by reference. They outlive the job because result.get()
// blocks until set_value runs. Exceptions from run are logged and become none, so the promise is
// always fulfilled.
std::optional<QImage> InteractiveSubjectSegmenter::maskImage(const QImage& image, const QList<QPointF>& points,
                                                             const CancellationToken& cancel) {
    std::promise<std::optional<QImage>> promise;
    std::future<std::optional<QImage>> result = promise.get_future();
    state_->queue.submit([&] {
        std::optional<QImage> mask;
        try {
            mask = run(image, points, cancel);
        } catch (const std::exception& e) {
            qCWarning(pipelineLog()) << "Interactive segmentation failed:" << e.what();
        }
        promise.set_value(std::move(mask));
    });
    return result.get();
}

// Returns without waiting. The reset runs after any strokes already queued, and the next stroke
// then builds a new session and encodes the photo again.
void InteractiveSubjectSegmenter::reset() {
    State* state = state_.get();
    state->queue.submit([state] {
        QMutexLocker lock(&state->mutex);
        if (state->session) state->session->clearImage();
        state->session.reset();
        state->preparedImageSignature.reset();
    });
}

void InteractiveSubjectSegmenter::waitForIdle() { state_->queue.waitForIdle(); }

int InteractiveSubjectSegmenter::encodeCount() const {
    QMutexLocker lock(&state_->mutex);
    return state_->encodes;
}

bool InteractiveSubjectSegmenter::hasSession() const {
    QMutexLocker lock(&state_->mutex);
    return state_->session != nullptr;
}

std::optional<QString> InteractiveSubjectSegmenter::preparedImageSignature() const {
    QMutexLocker lock(&state_->mutex);
    return state_->preparedImageSignature;
}

// Built from cacheKey and size, so repeated strokes on the same QImage data reuse one encoding,
// while a different image gets a new signature and is encoded again.
QString InteractiveSubjectSegmenter::imageSignature(const QImage& image) {
    return QStringLiteral("%1-%2x%3").arg(image.cacheKey()).arg(image.width()).arg(image.height());
}

// Above the limit, spreads the indices evenly from the first to the last point: with a limit of 5
// and 101 points, it gives 0, 25, 50, 75, 100. Zero or a negative count gives none.
std::vector<int> InteractiveSubjectSegmenter::sampledIndices(int count) {
    std::vector<int> indices;
    if (count <= 0) return indices;
    if (count <= kMaxModelPoints) {
        for (int i = 0; i < count; ++i) indices.push_back(i);
        return indices;
    }
    for (int i = 0; i < kMaxModelPoints; ++i) indices.push_back(int((double(i) / (kMaxModelPoints - 1)) * double(count - 1)));
    return indices;
}

// Example on a 1000x800 photo with points spanning x 0.4–0.5 and y 0.5–0.52: extent = max(100, 16)
// = 100, margin = max(85, 56) = 85, giving the box (315, 315)–(585, 501) after clamping to the
// image. Fewer than two points gives none.
std::optional<segmora::SamBox> InteractiveSubjectSegmenter::strokeBox(const QList<QPointF>& points, int width, int height) {
    if (points.size() < 2 || width <= 0 || height <= 0) return std::nullopt;
    double minX = points.first().x(), maxX = minX, minY = points.first().y(), maxY = minY;
    for (const QPointF& p : points) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    const double W = width, H = height;
    const double extent = std::max((maxX - minX) * W, (maxY - minY) * H);
    if (extent < kMinBoxExtent) return std::nullopt;
    const double margin = std::max(extent * 0.85, 56.0);
    const double x0 = std::max(minX * W - margin, 0.0), y0 = std::max(minY * H - margin, 0.0);
    const double x1 = std::min(maxX * W + margin, W), y1 = std::min(maxY * H + margin, H);
    if (x1 - x0 < kMinBoxSide || y1 - y0 < kMinBoxSide) return std::nullopt;
    return segmora::SamBox{float(x0), float(y0), float(x1), float(y1)};
}

// A negative model score counts as zero, so it cannot pull a mask below its hit and area terms.
float InteractiveSubjectSegmenter::rank(float score, double hitFraction, double areaFraction) {
    return std::max(score, 0.0f) * kScoreWeight + float(hitFraction) * kHitWeight + float(areaFraction) * kAreaWeight;
}

// Each normalised point is floored to a pixel and clamped to the edges, so x = 1.0 reads the last
// column. With 10 points of which 7 land where alpha >= kHitAlpha, it returns 0.7. It returns 0
// for an empty stroke or a short buffer.
double InteractiveSubjectSegmenter::hitFraction(const std::vector<uint8_t>& alpha, int width, int height, const QList<QPointF>& points) {
    if (width <= 0 || height <= 0 || points.isEmpty() || alpha.size() < size_t(width) * height) return 0;
    int hits = 0;
    for (const QPointF& p : points) {
        const int x = std::min(std::max(int(std::floor(p.x() * width)), 0), width - 1);
        const int y = std::min(std::max(int(std::floor(p.y() * height)), 0), height - 1);
        if (alpha[size_t(y) * width + x] >= kHitAlpha) ++hits;
    }
    return double(hits) / points.size();
}

// Counts only the pixels present in a short buffer but divides by the full width*height. An
// unsized mask counts as covering everything (1).
double InteractiveSubjectSegmenter::areaFraction(const std::vector<uint8_t>& alpha, int width, int height) {
    if (width <= 0 || height <= 0) return 1;
    const size_t n = std::min(alpha.size(), size_t(width) * height);
    const auto inside = std::count_if(alpha.begin(), alpha.begin() + qsizetype(n), [](uint8_t a) { return a >= kHitAlpha; });
    return double(inside) / (double(width) * height);
}

// Works in two passes. If any mask's stroke coverage reaches kCandidateHitThreshold, only those
// masks compete on rank; otherwise all do. Ties keep the earlier index, and no masks give none.
std::optional<size_t> InteractiveSubjectSegmenter::bestMask(const std::vector<segmora::SamMask>& masks, const QList<QPointF>& points) {
    std::vector<double> hits(masks.size());
    std::vector<float> ranks(masks.size());
    bool anyReaches = false;
    for (size_t i = 0; i < masks.size(); ++i) {
        const auto& m = masks[i];
        const bool sized = m.width > 0 && m.height > 0;
        hits[i] = sized ? hitFraction(m.alpha, m.width, m.height, points) : 0;
        const double area = sized ? areaFraction(m.alpha, m.width, m.height) : 1;
        ranks[i] = rank(m.score, hits[i], area);
        anyReaches = anyReaches || hits[i] >= kCandidateHitThreshold;
    }
    std::optional<size_t> best;
    for (size_t i = 0; i < masks.size(); ++i) {
        if (anyReaches && hits[i] < kCandidateHitThreshold) continue;
        if (!best || ranks[i] > ranks[*best]) best = i;
    }
    return best;
}

// An empty stroke or null image gives none. The session is made under the lock; without one, the
// lock is released before the classical path runs, so tests reading state are not held up by it.
// runModel takes the lock again.
std::optional<QImage> InteractiveSubjectSegmenter::run(const QImage& image, const QList<QPointF>& points, const CancellationToken& cancel) {
    if (image.isNull() || points.isEmpty()) return std::nullopt;
    const QImage upright = ImageComposer::normalizedOrientation(image);
    if (upright.isNull()) return std::nullopt;
    {
        QMutexLocker lock(&state_->mutex);
        if (!state_->session && state_->factory) {
            try {
                state_->session = state_->factory();
            } catch (const std::exception& e) {
                qCDebug(pipelineLog()) << "MobileSAM not available:" << e.what();
                state_->session.reset();
            }
        }
        if (!state_->session) {
            lock.unlock();
            return runModelFree(upright, points, cancel);
        }
    }
    return runModel(upright, points);
}

std::optional<QImage> InteractiveSubjectSegmenter::runModel(const QImage& bitmap, const QList<QPointF>& points) {
    QMutexLocker lock(&state_->mutex);
    Session& session = *state_->session;
    const QString signature = imageSignature(bitmap);
    // The photo is encoded only when its signature differs from the prepared one, so further
    // strokes on the same photo go straight to prediction.
    if (state_->preparedImageSignature != signature) {
        try {
            ++state_->encodes;
            session.setImage(bitmap);
        } catch (const std::exception& e) {
            // The session holds no image now: forget the old signature so the next stroke encodes again.
            state_->preparedImageSignature.reset();
            qCWarning(pipelineLog()) << "Encoding the photo failed:" << e.what();
            return std::nullopt;
        }
        state_->preparedImageSignature = signature;
    }
    const double W = bitmap.width(), H = bitmap.height();
    std::vector<segmora::SamPoint> prompt;
    // Only the sampled points prompt the model, but masks are ranked below against every stroke
    // point.
    for (const int i : sampledIndices(int(points.size())))
        prompt.push_back({points[i].x() * W, points[i].y() * H, segmora::SamPointLabel::positive});
    if (prompt.empty()) return std::nullopt;
    segmora::SamOptions options;
    options.multimaskOutput = true;
    options.returnLogits = false;
    options.maskThreshold = 0;
    options.maxMasks = 3;
    std::vector<segmora::SamMask> masks;
    try {
        masks = session.predict(prompt, std::nullopt, options).masks;
    } catch (const std::exception& e) {
        qCWarning(pipelineLog()) << "Prediction failed:" << e.what();
        return std::nullopt;
    }
    std::optional<size_t> best = bestMask(masks, points);
    const auto coverage = [&](size_t i) { return hitFraction(masks[i].alpha, masks[i].width, masks[i].height, points); };
    // The box retry runs only when the best mask covers too little of the stroke. Its masks are
    // added to the first ones and all are ranked together, so a box result replaces the first
    // choice only by ranking higher.
    if (!best || coverage(*best) < kRetryCoverageThreshold) {
        if (const auto box = strokeBox(points, bitmap.width(), bitmap.height())) {
            try {
                const auto second = session.predict(prompt, box, options).masks;
                masks.insert(masks.end(), second.begin(), second.end());
            } catch (const std::exception& e) {
                qCWarning(pipelineLog()) << "Box prediction failed:" << e.what();
                // A failed box prediction gives none, even though masks from the first prediction
                // exist.
                return std::nullopt;
            }
            best = bestMask(masks, points);
        }
    }
    if (!best) return std::nullopt;
    const segmora::SamMask& chosen = masks[*best];
    // Uses the session's own image when it supplies one, else builds one from the alpha. The
    // device pixel ratio is set to 1 so the mask's size reads as the photo's pixel size.
    QImage out = chosen.cgImage.isNull() ? maskImageFromAlpha(chosen.alpha, chosen.width, chosen.height) : chosen.cgImage;
    out.setDevicePixelRatio(1);
    return out.isNull() ? std::nullopt : std::optional<QImage>(out);
}

std::optional<QImage> InteractiveSubjectSegmenter::runModelFree(const QImage& bitmap, const QList<QPointF>& points,
                                                                const CancellationToken& cancel) {
    // Builds a new classical segmentation of the photo for each stroke; nothing is reused between
    // strokes on this path.
    const ClassicalSegmentation::StrokeSegmentation segmentation(ClassicalSegmentation::bgrFromImage(bitmap));
    return strokeMask(segmentation, bitmap.width(), bitmap.height(), points, cancel);
}

std::optional<QImage> InteractiveSubjectSegmenter::strokeMask(const ClassicalSegmentation::StrokeSegmentation& segmentation, int width,
                                                              int height, const QList<QPointF>& points, const CancellationToken& cancel) {
    // Keeps raw and masks at the same indices, so the index bestMask picks also selects the
    // cv::Mat to refine.
    auto toSamMasks = [](const std::vector<ClassicalSegmentation::StrokeCandidate>& candidates, std::vector<cv::Mat>& raw,
                         std::vector<segmora::SamMask>& masks) {
        for (const auto& c : candidates) {
            raw.push_back(c.mask);
            masks.push_back(samMaskFrom(c.mask, c.score));
        }
    };
    std::vector<cv::Mat> raw;
    std::vector<segmora::SamMask> masks;
    toSamMasks(segmentation.candidates(points, std::nullopt, cancel), raw, masks);
    std::optional<size_t> best = bestMask(masks, points);
    const auto coverage = [&](size_t i) { return hitFraction(masks[i].alpha, masks[i].width, masks[i].height, points); };
    if (!best || coverage(*best) < kRetryCoverageThreshold) {
        if (const auto box = strokeBox(points, width, height)) {
            const QRectF rect(QPointF(box->x0, box->y0), QPointF(box->x1, box->y1));
            // The retry hands the classical candidates the stroke box in pixel coordinates; the
            // first pass used no box.
            toSamMasks(segmentation.candidates(points, rect, cancel), raw, masks);
            best = bestMask(masks, points);
        }
    }
    // Cancellation is checked before the refinement, which is the last step.
    if (!best || cancel.isCancelled()) return std::nullopt;
    const cv::Mat soft = segmentation.refined(raw[*best]);
    if (soft.empty()) return std::nullopt;
    std::vector<uint8_t> alpha(soft.total());
    for (int y = 0; y < soft.rows; ++y) std::memcpy(alpha.data() + size_t(y) * soft.cols, soft.ptr<uchar>(y), size_t(soft.cols));
    QImage out = maskImageFromAlpha(alpha, soft.cols, soft.rows);
    return out.isNull() ? std::nullopt : std::optional<QImage>(out);
}

}  // namespace tessivo
