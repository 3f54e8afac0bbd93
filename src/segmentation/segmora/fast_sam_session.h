#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// FastSAM: one prompt-free detector run per image (boxes, scores, 32 mask coefficients per anchor and
// 32 mask prototypes at a quarter of the input size); instances, a colour overlay, the instance under
// a point and the one best matching a box are then answered from the kept outputs.
#include "segmentation/segmora/model_refs.h"
#include "segmentation/segmora/model_runtime.h"

#include <QImage>
#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace segmora {

// A camera frame: 32-bit BGRA pixels (byte order B, G, R, A), rows `bytesPerLine` apart.
struct BgraFrame {
    const uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    qsizetype bytesPerLine = 0;
};

class FastSamSession {
public:
    using ModelRef = FastSamModelRef;

    struct Options {
        float confidenceThreshold = 0.4f;
        float iouThreshold = 0.9f;
        int maxInstances = 100;
        float maskThreshold = 0.5f;
    };
    struct Instance {
        SamMask mask;  // prototype resolution, unpadded image area
        SamBox box;    // source pixels
        float score = 0;
    };
    struct LetterboxTransform {
        float scale = 1;
        int padX = 0, padY = 0;
        int scaledWidth = 0, scaledHeight = 0;
        int originalWidth = 0, originalHeight = 0;
    };
    struct Track {
        int id = 0;
        SamBox box;
        std::array<uint8_t, 3> color{};
        int missed = 0;
    };
    struct Candidate {
        int anchor = 0;
        SamBox box640;    // model-input pixels
        SamBox imageBox;  // source pixels
        float score = 0;
    };

    // Loads the detector. Throws SamError or ModelRuntimeError.
    explicit FastSamSession(const ModelRef& model, const RuntimeConfig& config = {});
    static std::unique_ptr<FastSamSession> fromResource(const QString& name, const RuntimeConfig& config = {},
                                                        const QStringList& directories = defaultModelDirectories());

    // Letterbox, predict and keep the outputs. Throws SamError or ModelRuntimeError; a failed detect
    // keeps the previous detection whole.
    void detect(const QImage& image);
    void detect(const BgraFrame& frame);

    // Queries over the last detection. Throw SamError::imageNotSet before any detection.
    std::vector<Instance> instances(const Options& options) const;
    std::optional<QImage> overlayImage(const Options& options);
    std::optional<Instance> instanceAt(double x, double y, const Options& options) const;
    std::optional<Instance> instanceFor(const SamBox& box, const Options& options) const;
    void resetTracks();
    void clear();

    bool trackColors = false;
    static std::atomic<bool> timingLogsEnabled;

    int inputSize() const { return inputSize_; }
    int protoSize() const { return protoSize_; }
    bool inputIsImage() const { return inputIsImage_; }
    int numMaskCoeffs() const { return numMaskCoeffs_; }
    int numAnchors() const { return numAnchors_; }
    const std::optional<LetterboxTransform>& transform() const { return transform_; }
    const std::vector<Track>& tracks() const { return tracks_; }
    int nextTrackID() const { return nextTrackID_; }
    float trackIoUThreshold() const { return trackIoUThreshold_; }
    int trackMaxAge() const { return trackMaxAge_; }
    double lastLetterboxMs() const { return lastLetterboxMs_; }
    double lastPredictMs() const { return lastPredictMs_; }
    double lastReadMs() const { return lastReadMs_; }
    double lastPostMs() const { return lastPostMs_; }

    // Steps shared by the queries, exposed for inspection.
    static LetterboxTransform letterbox(int width, int height, int inputSize);
    std::vector<Candidate> candidates(const Options& options) const;  // confidence, suppression, cap
    static float iou(const SamBox& a, const SamBox& b);
    static std::array<uint8_t, 3> goldenRatioColor(int index);

    struct CropGeometry {
        int width = 1, height = 1;  // part of the prototype grid covered by the image
        int originX = 0, originY = 0;
    };
    CropGeometry crop() const;

private:
    struct Outputs {
        std::vector<float> boxes, scores, coeffs, protos;
        int numAnchors = 0;
        int numMaskCoeffs = 32;
    };
    Outputs readOutputs(const FeatureMap& outputs) const;
    void run(const MultiArray& input, const LetterboxTransform& transform, bool timed);
    MultiArray letterboxImage(const QImage& image, const LetterboxTransform& t, bool highQuality);
    MultiArray letterboxFrame(const BgraFrame& frame, const LetterboxTransform& t);
    MultiArray pooledBuffer();

    // Mask steps (fast_sam_masks.cpp).
    std::unique_ptr<float[]> maskLogits(const std::vector<Candidate>& list) const;
    std::vector<uint8_t> binaryMask(const float* logits, const Candidate& c, float maskThreshold) const;
    Instance makeInstance(const float* logits, const Candidate& c, float maskThreshold, std::array<uint8_t, 3> color) const;
    std::vector<std::array<uint8_t, 3>> trackedColors(const std::vector<Candidate>& list);
    void requireDetection() const;

    std::shared_ptr<Model> detector_;
    std::string inputName_ = "image";
    int inputSize_ = 640;
    int protoSize_ = 160;
    bool inputIsImage_ = false;
    int numMaskCoeffs_ = 32;
    std::optional<LetterboxTransform> transform_;
    std::vector<float> boxes_, scores_, coeffs_, protos_;
    int numAnchors_ = 0;
    std::vector<MultiArray> bufferPool_;
    size_t nextBuffer_ = 0;
    std::vector<Track> tracks_;
    int nextTrackID_ = 0;
    float trackIoUThreshold_ = 0.3f;
    int trackMaxAge_ = 8;
    double lastLetterboxMs_ = 0, lastPredictMs_ = 0, lastReadMs_ = 0, lastPostMs_ = 0;
};

}  // namespace segmora
