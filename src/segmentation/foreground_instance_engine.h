#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The foreground-instance engines behind subject recognition: each returns one soft 8-bit mask per
// foreground instance of a photo, at the photo's size, optionally restricted to a region of interest.
// Three engines exist: the learned engine (a salient-object network's probability map split into
// instances, refined where the map is unsure; when its model is installed), the model engine (FastSAM,
// when its detector file is installed) and the classical engine (saliency prior, GrabCut,
// guided-filter edges), which needs no model file at all.
#include "core/tasks.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <exception>
#include <memory>
#include <optional>

namespace tessivo {

enum class SubjectEngineKind { automatic, classical, model, learned };

// "auto", "classical", "model", "learned" (any case); none for anything else.
std::optional<SubjectEngineKind> subjectEngineKindFromName(const QString& name);
QString subjectEngineKindName(SubjectEngineKind kind);

// Why a request found no mask.
class SubjectMaskError : public std::exception {
public:
    enum class Kind { missingImage, noForegroundInstance, maskRenderingFailed };
    explicit SubjectMaskError(Kind kind) : kind_(kind) {}
    Kind kind() const { return kind_; }
    const char* what() const noexcept override;

private:
    Kind kind_;
};

// A region-of-interest query: the region (normalised, origin top left) and the point the caller asks
// about, which lies inside the region.
struct InstanceRegion {
    QRectF rect;
    QPointF focus;
};

// The photo sizes an engine can look for subjects in. A photo whose short side is under
// `minimumSide` pixels, or whose long side is more than `maximumAspect` times its short side, is too
// small or too thin for the engine: it has no subject, and the engine is never asked about it.
struct EngineSizeLimits {
    int minimumSide = 16;
    double maximumAspect = 16;
    bool admits(QSize size) const;
};

class ForegroundInstanceEngine {
public:
    virtual ~ForegroundInstanceEngine() = default;
    virtual SubjectEngineKind kind() const = 0;
    // The sizes this engine works on; callers check them before every request.
    virtual EngineSizeLimits sizeLimits() const { return {}; }
    // One Format_Grayscale8 mask per foreground instance at the image's pixel size (the image is
    // upright, RGB32). With a region, only instances inside it are answered. Throws SubjectMaskError
    // (noForegroundInstance when nothing is found); an empty list is never returned. Calls on one
    // engine are serialised by the caller or safe to run concurrently (both engines lock themselves).
    virtual QList<QImage> instanceMasks(const QImage& image, const std::optional<InstanceRegion>& region,
                                        const CancellationToken& cancel) = 0;
    // The subject under a brushed stroke (normalised points) as a mask at the image's size (grey, or
    // RGBA whose alpha is the mask); none when this engine has no answer of its own for strokes (the caller
    // then asks the interactive segmenter).
    virtual std::optional<QImage> strokeMask(const QImage& image, const QList<QPointF>& points, const CancellationToken& cancel) {
        Q_UNUSED(image);
        Q_UNUSED(points);
        Q_UNUSED(cancel);
        return std::nullopt;
    }
    // Loads what the engine needs (its network) now, so a later request does not wait for it. Errors
    // are the engine's to report and fall back from; they never leave this call.
    virtual void prepare() {}
};

// The classical engine; always available.
std::unique_ptr<ForegroundInstanceEngine> makeClassicalForegroundEngine();
// The FastSAM engine, or none when no detector file is installed or it does not load.
std::unique_ptr<ForegroundInstanceEngine> makeModelForegroundEngine();

// The learned engine over the model file at `path` (installedSalientModel() when empty, checked
// against its pinned sha256), or none when no model is installed. The network is read on first use,
// on the caller's thread; a file that cannot be read or fails the check is said once and the
// classical engine answers in its place.
std::unique_ptr<ForegroundInstanceEngine> makeLearnedForegroundEngine(const QString& path = {});

// The engine to use: `requested`, where automatic means the environment variable
// TESSIVO_SUBJECT_ENGINE ("classical", "model" or "learned") when set, else the learned engine when
// its model is installed, else the model engine when its file is installed, else the classical one.
// A requested engine that is not installed gives the next one of that order. Says once per process
// which engine serves.
std::unique_ptr<ForegroundInstanceEngine> makeForegroundInstanceEngine(SubjectEngineKind requested = SubjectEngineKind::automatic);

// For the engines: says which engine serves, once per process (the first line said is the only
// one; an empty line says nothing and leaves nothing more to say). The learned engine says it only
// once its network has drawn a map; a model that cannot be used says that instead.
void sayWhichSubjectEngineServes(QtMsgType type, const QString& line);

}  // namespace tessivo
