// SPDX-License-Identifier: GPL-3.0-or-later
// The classical and FastSAM foreground-instance engines and the choice between the engines.
#include "foreground_instance_engine.h"

#include "classical_segmentation.h"
#include "extended_imgproc.h"
#include "salient_model.h"
#include "core/log.h"
#include "segmentation/segmora/fast_sam_session.h"

#include <QMutex>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <mutex>

namespace tessivo {

// Trims and lowercases before comparing, so " Classical " gives classical and "AUTOMATIC" gives
// automatic. Any other text, including an empty string, gives none, which
// makeForegroundInstanceEngine reads as "stay automatic".
std::optional<SubjectEngineKind> subjectEngineKindFromName(const QString& name) {
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("auto") || n == QLatin1String("automatic")) return SubjectEngineKind::automatic;
    if (n == QLatin1String("classical")) return SubjectEngineKind::classical;
    if (n == QLatin1String("model")) return SubjectEngineKind::model;
    if (n == QLatin1String("learned")) return SubjectEngineKind::learned;
    return std::nullopt;
}

// Gives the names subjectEngineKindFromName reads, with automatic as "auto", so a kind survives a
// round trip through both functions.
QString subjectEngineKindName(SubjectEngineKind kind) {
    switch (kind) {
    case SubjectEngineKind::automatic: return QStringLiteral("auto");
    case SubjectEngineKind::classical: return QStringLiteral("classical");
    case SubjectEngineKind::model: return QStringLiteral("model");
    case SubjectEngineKind::learned: return QStringLiteral("learned");
    }
    // Reached only for a value outside the four enumerators, such as one cast from an int.
    return {};
}

const char* SubjectMaskError::what() const noexcept {
    switch (kind_) {
    case Kind::missingImage: return "the image has no pixels";
    case Kind::noForegroundInstance: return "no foreground subject was found";
    case Kind::maskRenderingFailed: return "subjects were found but no mask could be made";
    }
    return "subject mask error";
}

// The short side must reach at least one pixel, even if minimumSide is 0 or negative, so an empty
// size never passes. With the defaults, 16x256 is admitted (256 <= 16*16), while 15x200 (too
// short) and 100x2000 (2000 > 1600) are not.
bool EngineSizeLimits::admits(QSize size) const {
    const int shortSide = std::min(size.width(), size.height()), longSide = std::max(size.width(), size.height());
    return shortSide >= std::max(1, minimumSide) && longSide <= maximumAspect * shortSide;
}

namespace {

// A null image is reported as missingImage. An RGB32 image is returned as it is; any other format
// is converted, so both engines read one pixel layout.
QImage uprightRgb(const QImage& image) {
    if (image.isNull()) throw SubjectMaskError(SubjectMaskError::Kind::missingImage);
    return image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
}

// Holds no state; each request converts the photo to BGR and leaves the work to
// ClassicalSegmentation's static functions.
class ClassicalForegroundEngine final : public ForegroundInstanceEngine {
public:
    SubjectEngineKind kind() const override { return SubjectEngineKind::classical; }
    EngineSizeLimits sizeLimits() const override { return ClassicalSegmentation::sizeLimits(); }

    // The extended image processing (a quarter of a second to load) loads here, not in the first
    // request; a module that cannot load is reported by that request.
    void prepare() override {
        // extendedImgproc() remembers a failed load and throws again on every later call, so
        // swallowing the error here leaves the first request that needs the module to report it.
        try {
            extendedImgproc();
        } catch (const ExtendedImgprocError&) {
        }
    }

    QList<QImage> instanceMasks(const QImage& image, const std::optional<InstanceRegion>& region,
                                const CancellationToken& cancel) override {
        // A photo outside the size limits is reported as having no subject, before any conversion
        // is done.
        if (!sizeLimits().admits(image.size())) throw SubjectMaskError(SubjectMaskError::Kind::noForegroundInstance);
        const cv::Mat bgr = ClassicalSegmentation::bgrFromImage(uprightRgb(image));
        std::vector<cv::Mat> binary;
        // With a region there is at most one mask: regionInstance's answer for the normalised rect
        // and focus. Without a region, every instance the automatic search finds is kept.
        if (region) {
            if (auto mask = ClassicalSegmentation::regionInstance(bgr, region->rect, region->focus, cancel)) binary.push_back(*mask);
        } else {
            binary = ClassicalSegmentation::automaticInstances(bgr, cancel);
        }
        // Finding nothing and failing to render what was found are kept apart: the first is
        // noForegroundInstance, the second maskRenderingFailed.
        if (binary.empty()) throw SubjectMaskError(SubjectMaskError::Kind::noForegroundInstance);
        const QList<QImage> out = ClassicalSegmentation::refinedImages(bgr, binary);
        if (out.isEmpty()) throw SubjectMaskError(SubjectMaskError::Kind::maskRenderingFailed);
        return out;
    }
};

// FastSAM segments everything it sees; background segments are dropped here.
class ModelForegroundEngine final : public ForegroundInstanceEngine {
public:
    explicit ModelForegroundEngine(std::unique_ptr<segmora::FastSamSession> session) : session_(std::move(session)) {}
    SubjectEngineKind kind() const override { return SubjectEngineKind::model; }
    // The detector letterboxes the photo into its square input, where a photo thinner than the
    // classical engine takes is a few rows high; its masks' edges go through the same refinement.
    EngineSizeLimits sizeLimits() const override { return ClassicalSegmentation::sizeLimits(); }

    QList<QImage> instanceMasks(const QImage& image, const std::optional<InstanceRegion>& region,
                                const CancellationToken& cancel) override {
        if (!sizeLimits().admits(image.size())) throw SubjectMaskError(SubjectMaskError::Kind::noForegroundInstance);
        const QImage rgb = uprightRgb(image);
        // The one FastSAM session keeps the last detection between detect() and the queries that
        // follow it. The lock keeps another request from detecting in between, and it is held
        // until the masks are converted.
        QMutexLocker lock(&mutex_);
        std::vector<segmora::FastSamSession::Instance> instances;
        try {
            session_->detect(rgb);
            // Cancellation is checked once, after the detection pass and before any instance is
            // read.
            if (cancel.isCancelled()) throw SubjectMaskError(SubjectMaskError::Kind::noForegroundInstance);
            const segmora::FastSamSession::Options options;
            if (region) {
                // Normalised region coordinates become pixels. For example, a rect left of 0.25 on
                // an 800-pixel-wide photo gives x0 = 200.
                const double W = rgb.width(), H = rgb.height();
                const segmora::SamBox box{float(region->rect.left() * W), float(region->rect.top() * H), float(region->rect.right() * W),
                                          float(region->rect.bottom() * H)};
                // The instance under the focus point is preferred; the box query is asked only
                // when no instance lies at the point.
                if (auto at = session_->instanceAt(region->focus.x() * W, region->focus.y() * H, options)) instances.push_back(*at);
                else if (auto inBox = session_->instanceFor(box, options)) instances.push_back(*inBox);
            } else {
                instances = session_->instances(options);
            }
        } catch (const SubjectMaskError&) {
            // Rethrows the cancellation error as it is, so the std::exception handler below does
            // not turn it into maskRenderingFailed.
            throw;
        } catch (const std::exception& e) {
            qCWarning(pipelineLog()) << "FastSAM failed:" << e.what();
            throw SubjectMaskError(SubjectMaskError::Kind::maskRenderingFailed);
        }
        const cv::Mat bgr = ClassicalSegmentation::bgrFromImage(rgb);
        std::vector<cv::Mat> kept;
        for (const auto& instance : instances) {
            const QImage grey = segmora::alphaImage(instance.mask, rgb.size());
            if (grey.isNull()) continue;
            cv::Mat mask(grey.height(), grey.width(), CV_8U);
            // Copied row by row because QImage scanlines may be padded, while the new cv::Mat's
            // rows are packed.
            for (int y = 0; y < grey.height(); ++y) std::memcpy(mask.ptr(y), grey.constScanLine(y), size_t(grey.width()));
            // Thresholds the soft mask at mid-grey, which gives a 0/255 mask.
            cv::Mat binary = mask >= 128;
            // The background filter runs only without a region. With a region, the caller pointed
            // at the instance, so it is kept even when it looks like background.
            if (!region && isBackground(bgr, binary)) continue;
            kept.push_back(binary);
        }
        if (kept.empty()) throw SubjectMaskError(SubjectMaskError::Kind::noForegroundInstance);
        QList<QImage> out;
        // refineMasks turns each binary mask back into a soft one, and greyImage gives the
        // Grayscale8 result.
        for (const cv::Mat& m : ClassicalSegmentation::refineMasks(bgr, kept)) out << ClassicalSegmentation::greyImage(m);
        return out;
    }

private:
    // Background segments touch most of the frame's border, cover most of the photo, or barely
    // differ in colour from what surrounds them.
    static bool isBackground(const cv::Mat& bgr, const cv::Mat& mask) {
        // Fractions of the whole frame. On a 1000x1000 mask, fewer than 4,000 or more than 600,000
        // set pixels count as background.
        const double area = double(cv::countNonZero(mask)) / double(mask.total());
        if (area > 0.6 || area < 0.004) return true;
        const int W = mask.cols, H = mask.rows;
        // Corner pixels are counted twice, once in a row and once in a column. The total is
        // compared with the perimeter, 2(W+H): on a 640x480 mask, more than 1,008 border pixels
        // means background.
        const int border = cv::countNonZero(mask.row(0)) + cv::countNonZero(mask.row(H - 1)) + cv::countNonZero(mask.col(0)) +
                           cv::countNonZero(mask.col(W - 1));
        if (border > 0.45 * (2 * (W + H))) return true;
        cv::Mat ring;
        // The ring width scales with the photo, at no less than 3 pixels; a 1600-pixel-wide mask
        // gets r = 40. Dilating with a disc of diameter 2r+1 and removing the mask leaves a band
        // of that width around the segment.
        const int r = std::max(3, std::max(W, H) / 40);
        cv::dilate(mask, ring, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * r + 1, 2 * r + 1)));
        ring &= ~mask;
        cv::Mat lab;
        cv::cvtColor(bgr, lab, cv::COLOR_BGR2Lab);
        const cv::Scalar inside = cv::mean(lab, mask), around = cv::mean(lab, ring);
        // Compares the mean Lab colour inside the segment with that of the band around it; a
        // distance under 8 means the segment blends into its surroundings.
        return cv::norm(inside - around) < 8.0;
    }

    QMutex mutex_;
    std::unique_ptr<segmora::FastSamSession> session_;
};

// Tried in this order; the first name that loads is used.
const QStringList kDetectorNames{QStringLiteral("FastSAM-s"), QStringLiteral("FastSAM-x"), QStringLiteral("FastSAM")};

}  // namespace

// The first call uses up the once_flag even when its line is empty, so every later call says
// nothing. A warning type goes to qWarning; any other type goes to qInfo.
void sayWhichSubjectEngineServes(QtMsgType type, const QString& line) {
    static std::once_flag said;
    std::call_once(said, [&] {
        if (line.isEmpty()) return;
        if (type == QtWarningMsg) qWarning("%s", qPrintable(line));
        else qInfo("%s", qPrintable(line));
    });
}

std::unique_ptr<ForegroundInstanceEngine> makeClassicalForegroundEngine() { return std::make_unique<ClassicalForegroundEngine>(); }

std::unique_ptr<ForegroundInstanceEngine> makeModelForegroundEngine() {
    // A SamError means this name is not installed, so the next name is tried. Any other exception
    // stops the search and gives none, so a detector that is present but broken is not replaced by
    // another name.
    for (const QString& name : kDetectorNames) {
        try {
            const auto ref = segmora::FastSamModelRef::fromResource(name);
            return std::make_unique<ModelForegroundEngine>(std::make_unique<segmora::FastSamSession>(ref));
        } catch (const segmora::SamError&) {
            continue;  // not installed under this name
        } catch (const std::exception& e) {
            qCWarning(pipelineLog()) << "FastSAM detector did not load:" << e.what();
            return nullptr;
        }
    }
    return nullptr;
}

std::unique_ptr<ForegroundInstanceEngine> makeForegroundInstanceEngine(SubjectEngineKind requested) {
    // The environment is read only for automatic, so an explicit request overrides it. An unset or
    // unrecognised value leaves automatic in place.
    if (requested == SubjectEngineKind::automatic) {
        if (const auto fromEnvironment = subjectEngineKindFromName(qEnvironmentVariable("TESSIVO_SUBJECT_ENGINE")))
            requested = *fromEnvironment;
    }
    std::unique_ptr<ForegroundInstanceEngine> engine;
    // Fallback by request: automatic and learned try learned, then model, then classical; model
    // tries model, then classical; classical builds only classical. For example, requesting model
    // with no detector installed gives classical.
    if (requested == SubjectEngineKind::automatic || requested == SubjectEngineKind::learned) engine = makeLearnedForegroundEngine();
    if (!engine && requested != SubjectEngineKind::classical) engine = makeModelForegroundEngine();
    if (!engine) engine = makeClassicalForegroundEngine();
    // Which engine finds subjects is said once per process, plainly; the learned engine says so
    // itself once its model has loaded (a model that cannot be used says that instead).
    if (engine->kind() != SubjectEngineKind::learned) {
        // The missing-model reason is added only when the classical engine serves in place of a
        // requested learned or automatic engine, giving a line such as "Subjects are found by the
        // classical engine (reason)".
        const QString missing = missingSalientModelReason();
        const QString why = engine->kind() != SubjectEngineKind::classical || requested == SubjectEngineKind::classical || missing.isEmpty()
                                ? QString()
                                : QStringLiteral(" (%1)").arg(missing);
        sayWhichSubjectEngineServes(QtInfoMsg, QStringLiteral("Subjects are found by the %1 engine%2").arg(subjectEngineKindName(engine->kind()), why));
    }
    return engine;
}

}  // namespace tessivo
