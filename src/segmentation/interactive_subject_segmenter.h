#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Turns a brushed stroke into one subject mask. With the MobileSAM files installed, the photo is
// encoded once per bitmap and each stroke is decoded (at most 12 points, then a box when the answer
// covers too little of the stroke); without them, the stroke seeds a classical segmentation whose
// candidates are ranked the same way. All work runs on the segmenter's own serial queue.
#include "core/tasks.h"
#include "segmentation/segmora/sam_types.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tessivo {

namespace ClassicalSegmentation {
class StrokeSegmentation;
}

class InteractiveSubjectSegmenter {
public:
    static constexpr int kMaxModelPoints = 12;
    static constexpr int kHitAlpha = 128;
    static constexpr float kScoreWeight = 0.55f;
    static constexpr float kHitWeight = 0.5f;
    static constexpr float kAreaWeight = -0.08f;
    static constexpr double kCandidateHitThreshold = 0.82;
    static constexpr double kRetryCoverageThreshold = 0.92;
    static constexpr double kMinBoxExtent = 42;
    static constexpr double kMinBoxSide = 2;

    // The prompted model behind the segmenter (a MobileSAM session in the app; fakes in tests).
    class Session {
    public:
        virtual ~Session() = default;
        virtual void setImage(const QImage& image) = 0;  // throws on failure
        virtual segmora::SamResult predict(const std::vector<segmora::SamPoint>& points, const std::optional<segmora::SamBox>& box,
                                           const segmora::SamOptions& options) = 0;  // throws on failure
        virtual void clearImage() = 0;
    };
    // Makes a session; throws or returns null when the model cannot be loaded.
    using SessionFactory = std::function<std::unique_ptr<Session>()>;

    // The MobileSAM session from the installed model files.
    static SessionFactory mobileSamFactory();

    // With no factory, every stroke takes the model-free path.
    explicit InteractiveSubjectSegmenter(SessionFactory factory = mobileSamFactory());
    ~InteractiveSubjectSegmenter();
    InteractiveSubjectSegmenter(const InteractiveSubjectSegmenter&) = delete;
    InteractiveSubjectSegmenter& operator=(const InteractiveSubjectSegmenter&) = delete;

    // The mask for the stroke (normalised points clamped to 0…1, in stroke order) over the upright
    // working image: an RGBA image whose alpha is the mask. Runs on the queue; the caller waits.
    // None when no mask could be made.
    std::optional<QImage> maskImage(const QImage& image, const QList<QPointF>& points,
                                    const CancellationToken& cancel = CancellationToken::none());
    // Queued: drops the session and the encoded image.
    void reset();
    // Blocks until queued work has run (tests, shutdown).
    void waitForIdle();

    // "<bitmap identity>-<width>x<height>".
    static QString imageSignature(const QImage& image);
    // Indices of the stroke points sent to the model.
    static std::vector<int> sampledIndices(int count);
    // The box prompt from the stroke (pixels), none for short strokes.
    static std::optional<segmora::SamBox> strokeBox(const QList<QPointF>& points, int width, int height);
    static float rank(float score, double hitFraction, double areaFraction);
    // Share of the stroke points inside the alpha mask, and the mask's area share.
    static double hitFraction(const std::vector<uint8_t>& alpha, int width, int height, const QList<QPointF>& points);
    static double areaFraction(const std::vector<uint8_t>& alpha, int width, int height);
    // Index of the best mask for the stroke, none for an empty list.
    static std::optional<size_t> bestMask(const std::vector<segmora::SamMask>& masks, const QList<QPointF>& points);

    // The model-free answer to a stroke from a prepared segmentation of the photo (`width` × `height`
    // pixels): its candidates ranked like the model's masks, with a boxed second try when the best
    // covers too little of the stroke, refined to a soft mask. An RGBA image whose alpha is the mask.
    static std::optional<QImage> strokeMask(const ClassicalSegmentation::StrokeSegmentation& segmentation, int width, int height,
                                            const QList<QPointF>& points, const CancellationToken& cancel);

    // For tests: how many times an image was encoded and whether a session is loaded.
    int encodeCount() const;
    bool hasSession() const;
    std::optional<QString> preparedImageSignature() const;

private:
    std::optional<QImage> run(const QImage& image, const QList<QPointF>& points, const CancellationToken& cancel);
    std::optional<QImage> runModel(const QImage& bitmap, const QList<QPointF>& points);
    std::optional<QImage> runModelFree(const QImage& bitmap, const QList<QPointF>& points, const CancellationToken& cancel);

    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tessivo
