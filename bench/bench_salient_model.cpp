// SPDX-License-Identifier: GPL-3.0-or-later
// The salient-object network in its two runtimes, libtorch (the network written out, weights from
// the ONNX file) and OpenCV's DNN module: loading the model, and one run at 768 × 576 (the input of
// a 4:3 photo), 768 × 768 and 512 × 384. Needs the installed model (tools/subject_model/install.sh).
//   cmake --build build --target bench_salient_model tessivo_salient_torch tessivo_salient_model
//   build/bench/bench_salient_model --benchmark_filter=Torch     # one runtime per process, e.g. under
//   /usr/bin/time -v for its peak memory
//   build/bench/bench_salient_model --compare DIR                # the two maps side by side on DIR's photos
#include "core/memory.h"
#include "segmentation/classical_segmentation.h"
#include "segmentation/salient_model.h"

#include <QDir>
#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

using namespace tessivo;

namespace {

// A photo-like image: smooth colour gradients with a bright disc, so the network has something to find.
cv::Mat testPhoto(cv::Size size) {
    cv::Mat bgr(size, CV_8UC3);
    for (int r = 0; r < size.height; ++r)
        for (int c = 0; c < size.width; ++c)
            bgr.at<cv::Vec3b>(r, c) = cv::Vec3b(uchar(255 * c / size.width), uchar(255 * r / size.height), 90);
    cv::circle(bgr, {size.width / 2, size.height / 2}, std::min(size.width, size.height) / 4, cv::Scalar(30, 30, 230), cv::FILLED);
    return bgr;
}

// One loaded model per runtime, kept for the process (loading is measured on its own).
// The installed model's file, when there is one.
std::optional<QString> installedModelPath() {
    const std::optional<SalientModelFile> file = installedSalientModel();
    return file ? std::optional<QString>(file->path) : std::nullopt;
}

SalientObjectModel* loadedModel(SalientModelRuntime runtime, benchmark::State& state) {
    static std::map<SalientModelRuntime, std::unique_ptr<SalientObjectModel>> models;
    const std::optional<QString> path = installedModelPath();
    if (!path) {
        state.SkipWithError("the subject model is not installed (tools/subject_model/install.sh)");
        return nullptr;
    }
    auto& model = models[runtime];
    if (!model) {
        model = std::make_unique<SalientObjectModel>(*path, runtime);
        try {
            model->load();
        } catch (const SalientModelError& e) {
            state.SkipWithError(e.what());
            return nullptr;
        }
    }
    return model.get();
}

void BM_SalientModelLoad(benchmark::State& state, SalientModelRuntime runtime) {
    const std::optional<QString> path = installedModelPath();
    if (!path) {
        state.SkipWithError("the subject model is not installed (tools/subject_model/install.sh)");
        return;
    }
    for (auto _ : state) {
        SalientObjectModel model(*path, runtime);
        try {
            model.load();
        } catch (const SalientModelError& e) {
            state.SkipWithError(e.what());
            return;
        }
    }
}

void BM_SalientModelRun(benchmark::State& state, SalientModelRuntime runtime) {
    const cv::Size input(int(state.range(0)), int(state.range(1)));
    SalientObjectModel* model = loadedModel(runtime, state);
    if (!model) return;
    const cv::Mat photo = testPhoto({input.width * 4, input.height * 4});
    benchmark::DoNotOptimize(model->probability(photo, input));  // the first run sets up the runtime's buffers
    for (auto _ : state) benchmark::DoNotOptimize(model->probability(photo, input));
}

void registerBenchmarks() {
    for (const auto& [name, runtime] : {std::pair{"Torch", SalientModelRuntime::torch}, std::pair{"OpenCV", SalientModelRuntime::opencv}}) {
        benchmark::RegisterBenchmark((std::string("BM_SalientModelLoad/") + name).c_str(), BM_SalientModelLoad, runtime)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(2);
        benchmark::RegisterBenchmark((std::string("BM_SalientModelRun/") + name).c_str(), BM_SalientModelRun, runtime)
            ->Args({768, 576})
            ->Args({768, 768})
            ->Args({512, 384})
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
    }
}

// The two runtimes' maps of every photo in `dir` at its input size: largest and mean difference, and
// the overlap of the two maps cut at 0.5.
int compare(const QString& dir) {
    const std::optional<QString> path = installedModelPath();
    if (!path) {
        std::fprintf(stderr, "the subject model is not installed (tools/subject_model/install.sh)\n");
        return 1;
    }
    SalientObjectModel torch(*path, SalientModelRuntime::torch), opencv(*path, SalientModelRuntime::opencv);
    const QStringList files = QDir(dir).entryList({QStringLiteral("*.jpg"), QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    double worstMax = 0, sumMean = 0, worstIou = 1;
    int compared = 0;
    std::printf("%-28s %9s %10s %11s %9s\n", "photo", "input", "max |d|", "mean |d|", "IoU@0.5");
    for (const QString& file : files) {
        if (file.contains(QLatin1String("mask")) || file.contains(QLatin1String("matte")) || file.contains(QLatin1String("truth"))) continue;
        const QImage image(QDir(dir).filePath(file));
        if (image.isNull()) continue;
        const cv::Mat bgr = ClassicalSegmentation::bgrFromImage(image.convertToFormat(QImage::Format_RGB32));
        cv::Mat a, b;
        try {
            a = torch.probability(bgr);
            b = opencv.probability(bgr);
        } catch (const SalientModelError& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        cv::Mat diff;
        cv::absdiff(a, b, diff);
        double largest = 0;
        cv::minMaxLoc(diff, nullptr, &largest);
        const double mean = cv::mean(diff)[0];
        const cv::Mat ma = a >= 0.5, mb = b >= 0.5;
        const int both = cv::countNonZero(ma & mb), either = cv::countNonZero(ma | mb);
        const double iou = either ? double(both) / either : 1.0;
        std::printf("%-28s %4dx%-4d %10.2e %11.2e %9.5f\n", qPrintable(file), a.cols, a.rows, largest, mean, iou);
        worstMax = std::max(worstMax, largest);
        worstIou = std::min(worstIou, iou);
        sumMean += mean;
        ++compared;
    }
    if (!compared) {
        std::fprintf(stderr, "no photos in %s\n", qPrintable(dir));
        return 1;
    }
    std::printf("%d photos: largest difference %.2e, mean %.2e, lowest IoU %.5f\n", compared, worstMax, sumMean / compared, worstIou);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    keepLargeBuffersInProcess();  // as the app does at start
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--compare") return compare(QString::fromLocal8Bit(argv[2]));
    registerBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
