// SPDX-License-Identifier: GPL-3.0-or-later
// Subject benchmarks with the classical engine (no model files): automatic recognition of a 768-pixel
// photo, a stroke identification at 1024 pixels (segmenter, cleaning, thumbnail) and cleanMask of a
// 768 × 576 mask. With the learned engine's model installed, also its recognition of a 12 MP photo as
// the editor asks for it (reduced to 768 pixels, the network run included, its load not) and a stroke
// after recognition (the map reused). The photo is the espresso cup of the segmentation tests, enlarged.
//   ninja -C build bench_subjects && ./build/bench/bench_subjects --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "core/memory.h"
#include "render/composition/image_composer.h"
#include "segmentation/salient_model.h"
#include "segmentation/classical_segmentation.h"
#include "segmentation/subject_recognition.h"
#include "segmentation/subject_recognizer.h"

#include <QGuiApplication>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace tessivo;

namespace {

QImage photoWithLongestSide(int side) {
    const QImage photo = QImage(QStringLiteral(TESSIVO_SEGMENTATION_FIXTURES "/coffee.jpg")).convertToFormat(QImage::Format_RGB32);
    if (photo.isNull()) std::abort();
    return photo.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
}

void BM_RecognizeSubjects768(benchmark::State& state) {
    const QImage photo = photoWithLongestSide(768);
    const auto engine = makeClassicalForegroundEngine();
    for (auto _ : state) {
        const auto subjects = recognizeSubjects(*engine, photo);
        if (subjects.isEmpty()) state.SkipWithError("nothing recognised");
        benchmark::DoNotOptimize(subjects);
    }
}
BENCHMARK(BM_RecognizeSubjects768)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StrokeIdentification1024(benchmark::State& state) {
    const QImage photo = photoWithLongestSide(1024);
    EngineSubjectRecognizer recognizer(std::shared_ptr<ForegroundInstanceEngine>(makeClassicalForegroundEngine()),
                                       std::make_unique<InteractiveSubjectSegmenter>(InteractiveSubjectSegmenter::SessionFactory{}));
    QList<QPointF> stroke;
    for (int i = 0; i < 30; ++i) stroke << QPointF(0.3 + 0.01 * i, 0.55);
    for (auto _ : state) {
        const auto subject = recognizer.identifySubjectAtPoints(photo, stroke, CancellationToken::none());
        if (!subject) state.SkipWithError("nothing identified");
        benchmark::DoNotOptimize(subject);
    }
}
BENCHMARK(BM_StrokeIdentification1024)->Unit(benchmark::kMillisecond)->UseRealTime();

// The model-free segmenter's own work on this thread (the recogniser runs it on the segmenter's queue,
// where the benchmark's CPU clock does not see it).
void BM_StrokeSegmentation1024(benchmark::State& state) {
    const QImage photo = photoWithLongestSide(1024);
    QList<QPointF> stroke;
    for (int i = 0; i < 30; ++i) stroke << QPointF(0.3 + 0.01 * i, 0.55);
    for (auto _ : state) {
        const ClassicalSegmentation::StrokeSegmentation segmentation(ClassicalSegmentation::bgrFromImage(photo));
        const auto candidates = segmentation.candidates(stroke, std::nullopt, CancellationToken::none());
        if (candidates.empty()) state.SkipWithError("no candidate");
        else benchmark::DoNotOptimize(segmentation.refined(candidates.front().mask));
    }
}
BENCHMARK(BM_StrokeSegmentation1024)->Unit(benchmark::kMillisecond)->UseRealTime();

// The learned engine over the installed model, loaded before timing starts; none when not installed.
std::shared_ptr<ForegroundInstanceEngine> loadedLearnedEngine(const QImage& warmUp) {
    std::shared_ptr<ForegroundInstanceEngine> engine = makeLearnedForegroundEngine();
    if (engine) recognizeSubjects(*engine, warmUp);
    return engine;
}

void BM_LearnedRecognition12MP(benchmark::State& state) {
    // Two photos taken in turn, so that every round runs the network (the engine keeps the map of the
    // photo it saw last).
    const QImage photos[] = {photoWithLongestSide(4000), photoWithLongestSide(4000).mirrored(true, false)};
    // The engine knows a photo again at any size: the warm-up takes a third one (upside down), or the
    // first round would reuse its map.
    const auto engine = loadedLearnedEngine(photoWithLongestSide(300).mirrored(false, true));
    if (!engine) {
        state.SkipWithError("the subject model is not installed (tools/subject_model/install.sh)");
        return;
    }
    int round = 0;
    for (auto _ : state) {
        const QImage working = ImageComposer::downscaled(768, photos[round++ % 2]);
        const auto subjects = recognizeSubjects(*engine, working);
        if (subjects.isEmpty()) state.SkipWithError("nothing recognised");
        benchmark::DoNotOptimize(subjects);
    }
}
BENCHMARK(BM_LearnedRecognition12MP)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

void BM_LearnedStrokeAfterRecognition(benchmark::State& state) {
    const QImage photo = photoWithLongestSide(4000);
    const auto engine = loadedLearnedEngine(ImageComposer::downscaled(768, photo));
    if (!engine) {
        state.SkipWithError("the subject model is not installed (tools/subject_model/install.sh)");
        return;
    }
    EngineSubjectRecognizer recognizer(engine, std::make_unique<InteractiveSubjectSegmenter>(InteractiveSubjectSegmenter::SessionFactory{}));
    const QImage working = ImageComposer::downscaled(1024, photo);
    QList<QPointF> stroke;
    for (int i = 0; i < 30; ++i) stroke << QPointF(0.3 + 0.01 * i, 0.55);
    for (auto _ : state) {
        const auto subject = recognizer.identifySubjectAtPoints(working, stroke, CancellationToken::none());
        if (!subject) state.SkipWithError("nothing identified");
        benchmark::DoNotOptimize(subject);
    }
}
BENCHMARK(BM_LearnedStrokeAfterRecognition)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CleanMask768x576(benchmark::State& state) {
    // A subject with ragged edges, pinholes and specks, as an engine's mask looks.
    QImage mask(768, 576, QImage::Format_Grayscale8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(384, 300), 230, 200);
        p.drawRect(300, 420, 160, 150);
    }
    std::srand(7);
    for (int i = 0; i < 3000; ++i) mask.scanLine(std::rand() % 576)[std::rand() % 768] ^= 0xff;
    for (auto _ : state) {
        const QImage clean = cleanMask(mask, false, 768, 576, false);
        benchmark::DoNotOptimize(clean);
    }
}
BENCHMARK(BM_CleanMask768x576)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    keepLargeBuffersInProcess();  // as the app does at start
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
