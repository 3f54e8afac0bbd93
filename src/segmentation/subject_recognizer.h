#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The store's subject recogniser: automatic recognition through a foreground-instance engine, and
// the subject under a brushed stroke from the engine's own stroke answer (the learned engine's map),
// else the interactive segmenter, with the engine's point identification as the fallback.
#include "app/tessivo_store.h"
#include "foreground_instance_engine.h"
#include "interactive_subject_segmenter.h"

#include <QMutex>
#include <QString>
#include <memory>

namespace tessivo {

class EngineSubjectRecognizer final : public SubjectRecognizer {
public:
    // The engine is made on first use (loading a model can take a while; never on the main thread).
    // A classical engine also keeps the segmenter off the models. Unless the classical engine was
    // asked for, the engine is made again when the subject model file appears or changes (the app
    // installs it while running), so the next recognition uses it without a restart.
    explicit EngineSubjectRecognizer(SubjectEngineKind requested = SubjectEngineKind::automatic);
    // For tests: a given engine and segmenter.
    EngineSubjectRecognizer(std::shared_ptr<ForegroundInstanceEngine> engine, std::unique_ptr<InteractiveSubjectSegmenter> segmenter);

    QList<DetectedSubject> recognizeSubjects(const QImage& image, const CancellationToken& cancel) override;
    std::optional<DetectedSubject> identifySubjectAtPoints(const QImage& image, const QList<QPointF>& points,
                                                           const CancellationToken& cancel) override;
    void reset() override;
    void prepare() override;

    // The engine in use (made now if needed), held by the caller for the length of one request, so a
    // new engine made meanwhile never pulls it away.
    std::shared_ptr<ForegroundInstanceEngine> engine();
    InteractiveSubjectSegmenter& segmenter();

private:
    SubjectEngineKind requested_;
    bool followsModelFile_;
    QMutex mutex_;
    std::shared_ptr<ForegroundInstanceEngine> engine_;
    QString modelFileState_;  // the model file's size and times when engine_ was made
    std::unique_ptr<InteractiveSubjectSegmenter> segmenter_;
};

}  // namespace tessivo
