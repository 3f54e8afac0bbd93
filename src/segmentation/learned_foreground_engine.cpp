// SPDX-License-Identifier: GPL-3.0-or-later
// The learned foreground-instance engine: the salient-object network's map of a photo, kept for the
// strokes that follow, split into instances and refined at its edges; the classical engine answers
// when the model cannot be used.
#include "foreground_instance_engine.h"

#include "classical_segmentation.h"
#include "core/log.h"
#include "interactive_subject_segmenter.h"
#include "learned_segmentation.h"
#include "salient_model.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <mutex>

namespace tessivo {

namespace {

// A small picture of a photo that tells the same photo at another size from a different photo.
struct PhotoKey {
    cv::Mat thumbnail;  // CV_8UC3 kSide × kSide
    double aspect = 0;
    static constexpr int kSide = 16;

    static PhotoKey of(const cv::Mat& bgr) {
        PhotoKey key;
        cv::resize(bgr, key.thumbnail, cv::Size(kSide, kSide), 0, 0, cv::INTER_AREA);
        key.aspect = double(bgr.cols) / bgr.rows;
        return key;
    }
    bool sameAs(const PhotoKey& other) const {
        if (thumbnail.empty() || other.thumbnail.empty() || std::abs(aspect - other.aspect) > 0.02 * aspect) return false;
        // Resampling the same photo at two sizes moves a thumbnail's values by a level or two.
        return cv::norm(thumbnail, other.thumbnail, cv::NORM_L1) / double(thumbnail.total() * 3) < 2.0;
    }
};

QImage uprightRgb(const QImage& image) {
    if (image.isNull()) throw SubjectMaskError(SubjectMaskError::Kind::missingImage);
    return image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
}

class LearnedForegroundEngine final : public ForegroundInstanceEngine {
public:
    explicit LearnedForegroundEngine(const SalientModelFile& file)
        : model_(file.path, SalientModelRuntime::automatic, file.expectedSha256), classical_(makeClassicalForegroundEngine()) {}
    SubjectEngineKind kind() const override { return SubjectEngineKind::learned; }
    // A photo with a short side under 16 pixels is too few pixels for the network's input to mean
    // anything; a strip thinner than 16:1 would reach it a few rows high.
    EngineSizeLimits sizeLimits() const override { return {16, 16}; }

    void prepare() override {
        classical_->prepare();
        try {
            NamedInterval interval("SalientModelLoad");
            model_.load();
        } catch (const SalientModelError& e) {
            warnFallback(e);
        }
    }

    QList<QImage> instanceMasks(const QImage& image, const std::optional<InstanceRegion>& region,
                                const CancellationToken& cancel) override {
        const QImage rgb = uprightRgb(image);
        // Callers check the limits first; a thin strip reaching the network would be a few rows high.
        if (!sizeLimits().admits(rgb.size()))
            throw SubjectMaskError(SubjectMaskError::Kind::noForegroundInstance);
        const cv::Mat bgr = ClassicalSegmentation::bgrFromImage(rgb);
        const cv::Mat probability = probabilityOf(bgr);
        if (probability.empty()) return classical_->instanceMasks(image, region, cancel);
        if (cancel.isCancelled()) throw SubjectMaskError(SubjectMaskError::Kind::noForegroundInstance);
        const LearnedSegmentation::Working w = LearnedSegmentation::working(bgr, probability);
        std::vector<cv::Mat> binary;
        if (region) {
            if (auto mask = LearnedSegmentation::instanceAt(w, region->rect, region->focus, cancel)) binary.push_back(*mask);
        } else {
            binary = LearnedSegmentation::instances(w, cancel);
            if (LearnedSegmentation::mayHoldDetails(binary) && !cancel.isCancelled())
                binary = LearnedSegmentation::widenDetails(std::move(binary), ClassicalSegmentation::automaticInstances(w.bgr, cancel));
        }
        if (cancel.isCancelled()) throw SubjectMaskError(SubjectMaskError::Kind::noForegroundInstance);
        // A photo whose map holds nothing (no salient object: a landscape, a texture) is the classical
        // engine's to judge; it answers "no subject" itself when nothing stands out.
        if (binary.empty() && !region) return classical_->instanceMasks(image, region, cancel);
        if (binary.empty()) throw SubjectMaskError(SubjectMaskError::Kind::noForegroundInstance);
        const QList<QImage> out = ClassicalSegmentation::refinedImages(bgr, binary);
        if (out.isEmpty()) throw SubjectMaskError(SubjectMaskError::Kind::maskRenderingFailed);
        return out;
    }

    std::optional<QImage> strokeMask(const QImage& image, const QList<QPointF>& points, const CancellationToken& cancel) override {
        if (image.isNull() || points.isEmpty() || !sizeLimits().admits(image.size()))
            return std::nullopt;
        const cv::Mat bgr = ClassicalSegmentation::bgrFromImage(uprightRgb(image));
        const cv::Mat probability = probabilityOf(bgr);
        if (probability.empty() || cancel.isCancelled()) return std::nullopt;
        const LearnedSegmentation::Working w = LearnedSegmentation::working(bgr, probability);
        if (const auto parts = LearnedSegmentation::strokeParts(w, points)) {
            const std::vector<cv::Mat> soft = ClassicalSegmentation::refineMasks(bgr, {*parts});
            if (soft.empty() || soft.front().empty()) return std::nullopt;
            return ClassicalSegmentation::greyImage(soft.front());
        }
        // The stroke lies where the map sees nothing: the classical stroke segmentation, with the map
        // as its foreground likelihood.
        const ClassicalSegmentation::StrokeSegmentation segmentation(bgr, probability);
        return InteractiveSubjectSegmenter::strokeMask(segmentation, image.width(), image.height(), points, cancel);
    }

private:
    // Said once; the classical engine answers from now on.
    void warnFallback(const SalientModelError& e) {
        std::call_once(warned_, [&] {
            qWarning("%s; subjects are found by the classical engine", e.what());
            sayWhichSubjectEngineServes(QtWarningMsg, {});  // said: no "learned" line may follow
        });
    }

    // The map of the photo: the kept one when the photo is the one last asked about (at any size),
    // else the network's; empty when the model cannot be used.
    cv::Mat probabilityOf(const cv::Mat& bgr) {
        const PhotoKey key = PhotoKey::of(bgr);
        {
            std::lock_guard lock(mutex_);
            if (key.sameAs(key_)) return probability_;
        }
        cv::Mat probability;
        try {
            NamedInterval interval("SalientObjectMap");
            probability = model_.probability(bgr);
        } catch (const SalientModelError& e) {
            warnFallback(e);
            return {};
        }
        // Said once the network has drawn a map: a model that loads but fails on photos never claims to serve.
        sayWhichSubjectEngineServes(QtInfoMsg, QStringLiteral("Subjects are found by the learned engine"));
        std::lock_guard lock(mutex_);
        key_ = key;
        probability_ = probability;
        return probability;
    }

    SalientObjectModel model_;
    std::unique_ptr<ForegroundInstanceEngine> classical_;
    std::mutex mutex_;
    PhotoKey key_;
    cv::Mat probability_;
    std::once_flag warned_;
};

}  // namespace

std::unique_ptr<ForegroundInstanceEngine> makeLearnedForegroundEngine(const QString& path) {
    const std::optional<SalientModelFile> file = path.isEmpty() ? installedSalientModel() : std::optional<SalientModelFile>({path, std::nullopt});
    if (!file) return nullptr;
    return std::make_unique<LearnedForegroundEngine>(*file);
}

}  // namespace tessivo
