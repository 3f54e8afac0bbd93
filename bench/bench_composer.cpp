// SPDX-License-Identifier: GPL-3.0-or-later
// Composition timings: editor previews with colour keep and the full-size composition.
#include "../tests/render/test_engine_scene.h"
#include "render/composition/image_composer.h"

#include <benchmark/benchmark.h>
#include <QGuiApplication>

using namespace tessivo;

namespace {

// A subject mask as the recognisers give it: an ellipse on a smaller grid than the photo.
QImage subjectMask(int w, int h) {
    QImage mask(w, h, QImage::Format_Grayscale8);
    mask.fill(0);
    for (int y = 0; y < h; ++y) {
        uchar* row = mask.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const double dx = (x + 0.5 - w * 0.63) / (w * 0.12), dy = (y + 0.5 - h * 0.65) / (h * 0.35);
            if (dx * dx + dy * dy <= 1) row[x] = 255;
        }
    }
    return mask;
}

EditorCompositionInput colourKeepInput(int w, int h) {
    EditorCompositionInput input;
    input.source = test::scenePhoto(w, h);
    input.subjectMask = subjectMask(512, 384);
    return input;
}

// The 1300-pixel preview source with colour keep: mono, mask blend and composition.
void BM_PreviewColourKeep1300(benchmark::State& state) {
    const EditorCompositionInput input = colourKeepInput(1300, 975);
    for (auto _ : state) benchmark::DoNotOptimize(ImageComposer::renderEditorPreview(input).preview);
}
BENCHMARK(BM_PreviewColourKeep1300)->Unit(benchmark::kMillisecond)->UseRealTime();

// An interactive preview: the same source brought down to 840 pixels first.
void BM_PreviewInteractive840(benchmark::State& state) {
    const EditorCompositionInput input = colourKeepInput(1300, 975);
    for (auto _ : state) benchmark::DoNotOptimize(ImageComposer::renderEditorPreview(input, 840).preview);
}
BENCHMARK(BM_PreviewInteractive840)->Unit(benchmark::kMillisecond)->UseRealTime();

// A full 12-megapixel composition without frame: filter, adjustments and colour keep.
void BM_FullComposition12MP(benchmark::State& state) {
    EditorCompositionInput input = colourKeepInput(4000, 3000);
    input.filter = PhotoFilter::ccdDiary;
    input.adjustments.exposure = 0.3;
    input.adjustments.contrast = 1.1;
    input.adjustments.warmth = 0.25;
    ImageComposer::composeEditedImage(input);  // tables compiled once
    for (auto _ : state) benchmark::DoNotOptimize(ImageComposer::composeEditedImage(input));
}
BENCHMARK(BM_FullComposition12MP)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
