// SPDX-License-Identifier: GPL-3.0-or-later
// Segmora benchmarks: the SAM postprocessor on a photo-sized decoder output, FastSAM instances for 100
// candidates, and the runtime's own cost (input packing plus output reading) next to a prediction.
//   ninja -C build bench_segmora && ./build/bench/bench_segmora --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// The results (masks, images) are fresh memory on every call. With glibc's default trim threshold the
// freed blocks go back to the system and every call faults its pages in again, which on a virtual
// machine costs more than the computation; compare with
//   MALLOC_TRIM_THRESHOLD_=536870912 MALLOC_MMAP_THRESHOLD_=67108864 ./build/bench/bench_segmora
#include "segmentation/segmora/fast_sam_session.h"
#include "segmentation/segmora/postprocessor.h"
#include "segmentation/segmora/preprocessor.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QTemporaryDir>
#include "core/memory.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdio>

using namespace segmora;

namespace {

// Smooth decoder logits: four blobs of different size, positive inside.
MultiArray decoderLogits() {
    std::vector<float> data(size_t(4) * 256 * 256);
    for (int c = 0; c < 4; ++c)
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const float d = std::hypot(float(x - 128), float(y - 128));
                data[size_t(c) * 65536 + y * 256 + x] = (30.0f + 20.0f * c - d) / 4.0f;
            }
    return MultiArray::fromFloats({1, 4, 256, 256}, data);
}

void BM_PostprocessPhoto(benchmark::State& state) {
    const Postprocessor post(1024);
    const TransformParams params = Preprocessor(1024).computeTransform(4032, 3024);
    const MultiArray masks = decoderLogits();
    const MultiArray scores = MultiArray::fromFloats({1, 4}, {0.5f, 0.9f, 0.95f, 0.8f});
    const SamOptions options{true, false, 0, 3};
    for (auto _ : state) {
        SamResult r = post.process(masks, scores, params, options);
        benchmark::DoNotOptimize(r);
    }
    state.SetLabel("[1,4,256,256] -> 3 masks 1024x768");
}
BENCHMARK(BM_PostprocessPhoto)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of the same work: three Lanczos upsamplings and the outputs' memory (alpha plane and
// RGBA image per mask) written once. BM_PostprocessPhoto / this is the postprocessor's own cost ratio.
void BM_PostprocessFloor(benchmark::State& state) {
    cv::Mat src(256, 256, CV_32F);
    cv::randu(src, -10, 10);
    cv::Mat full(1024, 1024, CV_32F);
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i) {
            cv::resize(src, full, full.size(), 0, 0, cv::INTER_LANCZOS4);
            std::vector<uint8_t> alpha(size_t(1024) * 768);
            QImage image(1024, 768, QImage::Format_RGBA8888_Premultiplied);
            image.fill(0);
            benchmark::DoNotOptimize(alpha.data());
            benchmark::DoNotOptimize(image.bits());
        }
    }
}
BENCHMARK(BM_PostprocessFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

// A detector with 100 anchors on a 10×10 grid (boxes of 120 model pixels) and smooth prototypes.
const char* kDetector = R"(
def forward(self, image):
    i = torch.arange(0.0, 100.0)
    cx = 32.0 + torch.remainder(i, 10.0) * 64.0
    cy = 32.0 + torch.floor(i / 10.0) * 64.0
    side = torch.full([100], 120.0)
    boxes = torch.stack([cx, cy, side, side]).unsqueeze(0)
    scores = (0.5 + i / 200.0).view(1, 1, 100)
    coeffs = torch.sin(torch.arange(0.0, 3200.0).view(1, 32, 100) * 0.37)
    g = torch.arange(0.0, 25600.0).view(1, 1, 160, 160)
    protos = torch.sin(g * 0.001 * torch.arange(1.0, 33.0).view(1, 32, 1, 1))
    return {"boxes": boxes, "scores": scores, "mask_coeffs": coeffs, "mask_protos": protos}
)";

void BM_FastSamInstances(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("detector.pt");
    writeScriptModel(path, kDetector, {{"input_shape", QJsonArray{1, 3, 640, 640}}});
    FastSamSession session({path});
    QImage photo(1280, 1280, QImage::Format_RGB32);
    photo.fill(Qt::gray);
    session.detect(photo);
    const FastSamSession::Options options{0.1f, 0.9f, 100, 0.5f};
    size_t count = 0;
    for (auto _ : state) {
        auto instances = session.instances(options);
        count = instances.size();
        benchmark::DoNotOptimize(instances);
    }
    state.counters["instances"] = double(count);
}
BENCHMARK(BM_FastSamInstances)->Unit(benchmark::kMillisecond)->UseRealTime();

// A decoder-sized prediction: embeddings [1,256,64,64] in, masks [1,4,256,256] and scores out, with a
// 4096×256×256 product as its work. The overhead is packing the inputs, wrapping the outputs and
// reading them densely, measured against the whole call.
const char* kDecoder = R"(
def forward(self, image_embeddings, point_coords, point_labels):
    e = image_embeddings.view(256, 4096)
    x = torch.matmul(e.t(), e[:, 0:256]) + point_coords.sum() + point_labels.sum()
    masks = x.reshape(1, 16, 256, 256)[:, 0:4].contiguous()
    return {"masks": masks, "iou_predictions": masks.mean([2, 3])}
)";

void BM_RuntimeOverhead(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("decoder.pt");
    writeScriptModel(path, kDecoder);
    auto model = Model::load(path, {});
    std::vector<float> embedding(size_t(256) * 4096);
    for (size_t i = 0; i < embedding.size(); ++i) embedding[i] = std::sin(float(i) * 0.001f);
    const FeatureMap inputs{{"image_embeddings", MultiArray::fromFloats({1, 256, 64, 64}, embedding)},
                            {"point_coords", MultiArray::fromFloats({1, 2, 2}, {512, 512, 100, 100})},
                            {"point_labels", MultiArray::fromFloats({1, 2}, {1, 0})}};
    double overheadMicros = 0, totalMicros = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const FeatureMap out = model->predict(inputs);
        const auto read0 = std::chrono::steady_clock::now();
        std::vector<float> masks = out.at("masks").toFloatVector();
        std::vector<float> scores = out.at("iou_predictions").toFloatVector();
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(masks);
        benchmark::DoNotOptimize(scores);
        const Model::Timing t = model->lastTiming();
        overheadMicros += t.packMicros + t.unpackMicros + std::chrono::duration<double, std::micro>(end - read0).count();
        totalMicros += std::chrono::duration<double, std::micro>(end - start).count();
    }
    state.counters["overhead_percent"] = 100.0 * overheadMicros / std::max(totalMicros, 1.0);
    state.counters["overhead_us"] = overheadMicros / double(state.iterations());
}
BENCHMARK(BM_RuntimeOverhead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PreprocessPhoto(benchmark::State& state) {
    const Preprocessor pre(1024);
    QImage photo(4032, 3024, QImage::Format_RGB32);
    photo.fill(QColor(120, 140, 160));
    for (auto _ : state) {
        auto prepared = pre.preprocess(photo);
        benchmark::DoNotOptimize(prepared);
    }
}
BENCHMARK(BM_PreprocessPhoto)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    tessivo::keepLargeBuffersInProcess();  // as the app does at start
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::fprintf(stderr, "runtime threads: %d\n", runtimeThreadCount());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
