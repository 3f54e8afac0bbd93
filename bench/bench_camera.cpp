// SPDX-License-Identifier: GPL-3.0-or-later
// Camera figures: one live preview frame (1920 × 1080 in, the filtered picture at 1440 px out),
// one snapshot (720 px), and a shutter press through the file camera with a 12 MP photo until the
// store holds the photo (decoded at full size) with the developing screen showing. The frame figures
// sit next to a memcpy of the same frame, the floor of any work on it.
//
//   ninja -C build bench_camera && QT_QPA_PLATFORM=offscreen ./build/bench/bench_camera
#include "bench_fixtures.h"
#include "app/preferences.h"
#include "app/tessivo_store.h"
#include "camera/camera_controller.h"
#include "camera/camera_hand_over.h"
#include "camera/capture_sequence.h"
#include "camera/file_capture_device.h"
#include "core/memory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <cstring>

using namespace tessivo;
using namespace tessivo::bench;

namespace {

const QImage& videoFrame() {
    static const QImage frame = gradientPhoto(1920, 1080);
    return frame;
}

constexpr PhotoFilter benchFilters[] = {PhotoFilter::ccdDiary, PhotoFilter::filmLeak, PhotoFilter::polaroid};

void BM_PreviewFrame(benchmark::State& state) {
    const PhotoFilter filter = benchFilters[state.range(0)];
    for (auto _ : state) {
        auto images = CameraCaptureService::renderPreviewFrame(videoFrame(), filter, true, false, false, false);
        benchmark::DoNotOptimize(images.shown.constBits());
    }
    state.SetLabel(rawValue(filter).toStdString());
}
BENCHMARK(BM_PreviewFrame)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Snapshot(benchmark::State& state) {
    const PhotoFilter filter = benchFilters[state.range(0)];
    for (auto _ : state) {
        auto images = CameraCaptureService::renderPreviewFrame(videoFrame(), filter, false, true, false, false);
        benchmark::DoNotOptimize(images.snapshot.constBits());
    }
    state.SetLabel(rawValue(filter).toStdString());
}
BENCHMARK(BM_Snapshot)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemcpyFrame(benchmark::State& state) {
    const QImage& frame = videoFrame();
    std::vector<uchar> copy(frame.sizeInBytes());
    for (auto _ : state) {
        std::memcpy(copy.data(), frame.constBits(), copy.size());
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Shutter press to the developing screen with the photo: the capture, the 12 MP decode on the
// photo queue, and the store accepting it.
void BM_ShutterToDevelopingPhoto12MP(benchmark::State& state) {
    QTemporaryDir dir;
    const QString photoPath = dir.filePath("photo.jpg");
    gradientPhoto(4032, 3024).save(photoPath, "JPEG", 90);
    Preferences preferences(dir.filePath("prefs.ini"));
    TessivoStore store({&preferences, nullptr});
    store.setStage(AppStage::camera);
    FileCameraOptions options;
    options.path = photoPath;
    CameraController camera([options] { return std::make_unique<FileCaptureDevice>(options); });
    CaptureSequence sequence(&store, &camera);
    CameraHandOver handOver(&store, &camera);
    camera.start();
    const auto waitFor = [](const std::function<bool()>& done) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return done();
    };
    if (!waitFor([&] { return camera.isReady() && camera.isCaptureReady() && !camera.previewSnapshot().isNull(); })) {
        state.SkipWithError("the file camera did not start");
        return;
    }
    store.setFlashMode(FlashMode::off);
    for (auto _ : state) {
        const qint64 before = store.sourceImage().cacheKey();
        sequence.capturePressed();
        if (!waitFor([&] { return store.sourceImage().cacheKey() != before && store.sourceImage().width() == 4032; })) {
            state.SkipWithError("no photo arrived");
            return;
        }
        state.PauseTiming();
        waitFor([&] { return !store.previewSourceImage().isNull(); });
        store.resetToCamera();
        camera.start();
        waitFor([&] { return camera.isReady() && camera.isCaptureReady(); });
        QThread::msleep(300);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_ShutterToDevelopingPhoto12MP)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return runBenchmarks(argc, argv); }
