// SPDX-License-Identifier: GPL-3.0-or-later
// The store's subject recogniser over the foreground-instance engine and the interactive segmenter.
#include "subject_recognizer.h"

#include "salient_model.h"
#include "subject_recognition.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMutexLocker>

namespace tessivo {

namespace {

// What changes when the subject model is installed, replaced or removed: a stat, cheap enough for
// every request.
QString modelFileState() {
    const QFileInfo info(salientModelPathInUse());
    if (!info.isFile()) return {};
    return QString::number(info.size()) + QLatin1Char(' ') +
           QString::number(info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch()) + QLatin1Char(' ') +
           QString::number(info.fileTime(QFileDevice::FileMetadataChangeTime).toMSecsSinceEpoch());
}

}  // namespace

EngineSubjectRecognizer::EngineSubjectRecognizer(SubjectEngineKind requested)
    : requested_(requested), followsModelFile_(requested != SubjectEngineKind::classical) {}

EngineSubjectRecognizer::EngineSubjectRecognizer(std::shared_ptr<ForegroundInstanceEngine> engine,
                                                 std::unique_ptr<InteractiveSubjectSegmenter> segmenter)
    : requested_(engine ? engine->kind() : SubjectEngineKind::automatic),
      followsModelFile_(false),
      engine_(std::move(engine)),
      segmenter_(std::move(segmenter)) {}

std::shared_ptr<ForegroundInstanceEngine> EngineSubjectRecognizer::engine() {
    QMutexLocker lock(&mutex_);
    bool changed = false;
    if (followsModelFile_) {
        QString state = modelFileState();
        changed = engine_ && state != modelFileState_;
        if (changed) engine_.reset();
        modelFileState_ = std::move(state);
    }
    if (!engine_) engine_ = makeForegroundInstanceEngine(requested_);
    if (changed) qInfo("The subject model changed: subjects are found by the %s engine from now on", qPrintable(subjectEngineKindName(engine_->kind())));
    return engine_;
}

InteractiveSubjectSegmenter& EngineSubjectRecognizer::segmenter() {
    const bool classical = engine()->kind() == SubjectEngineKind::classical && requested_ == SubjectEngineKind::classical;
    QMutexLocker lock(&mutex_);
    if (!segmenter_)
        segmenter_ = std::make_unique<InteractiveSubjectSegmenter>(classical ? InteractiveSubjectSegmenter::SessionFactory()
                                                                             : InteractiveSubjectSegmenter::mobileSamFactory());
    return *segmenter_;
}

QList<DetectedSubject> EngineSubjectRecognizer::recognizeSubjects(const QImage& image, const CancellationToken& cancel) {
    return tessivo::recognizeSubjects(*engine(), image, cancel);
}

std::optional<DetectedSubject> EngineSubjectRecognizer::identifySubjectAtPoints(const QImage& image, const QList<QPointF>& points,
                                                                                const CancellationToken& cancel) {
    if (image.isNull() || points.isEmpty() || cancel.isCancelled()) return std::nullopt;
    const std::shared_ptr<ForegroundInstanceEngine> engine = this->engine();
    // A photo too small or too thin for the engine has no subject, under a stroke or anywhere.
    if (!engine->sizeLimits().admits(image.size())) return std::nullopt;
    std::optional<DetectedSubject> subject;
    // An engine with an answer of its own for strokes (the learned engine's map) goes first.
    if (const auto mask = engine->strokeMask(image, points, cancel))
        subject = subjectFromMask(cleanMask(*mask, mask->hasAlphaChannel(), image.width(), image.height(), false));
    // The segmenter's answer is an RGBA image whose alpha is the mask.
    if (!subject && !cancel.isCancelled())
        if (const auto mask = segmenter().maskImage(image, points, cancel))
            subject = subjectFromMask(cleanMask(*mask, true, image.width(), image.height(), false));
    if (!subject && !cancel.isCancelled()) {
        // The fallback asks about the stroke's middle point.
        const QPointF middle = points[points.size() / 2];
        try {
            const QImage mask = identifySubject(*engine, image, middle.x(), middle.y(), cancel);
            subject = subjectFromMask(cleanMask(mask, false, image.width(), image.height(), false));
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    if (!subject || cancel.isCancelled()) return std::nullopt;
    subject->thumbnail = subjectThumbnail(image, subject->mask, subject->bounds);
    return subject;
}

void EngineSubjectRecognizer::prepare() { engine()->prepare(); }

void EngineSubjectRecognizer::reset() {
    QMutexLocker lock(&mutex_);
    if (segmenter_) segmenter_->reset();
}

}  // namespace tessivo
