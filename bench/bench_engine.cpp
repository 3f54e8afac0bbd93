// SPDX-License-Identifier: GPL-3.0-or-later
// Filter engine throughput on a 12-megapixel photo: every filter with non-neutral adjustments, the
// memory floor (memcpy of the same pixels), OpenCV's cv::LUT as a peer, and the same stages done
// with OpenCV float primitives. `--write-photo=FILE` writes the photo instead (in the format the
// suffix names), so that peers in other programs measure the same pixels.
#include "../tests/render/test_engine_scene.h"
#include "document/enums.h"
#include "render/engine/effects.h"
#include "render/composition/filters.h"
#include "render/composition/image_composer.h"

#include <benchmark/benchmark.h>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

using namespace tessivo;

namespace {

const QImage& photo12MP() {
    static const QImage image = test::scenePhoto(4000, 3000);
    return image;
}

PhotoAdjustments benchAdjustments() {
    PhotoAdjustments a;
    a.exposure = 0.3;
    a.contrast = 1.1;
    a.saturation = 1.15;
    a.vibrance = 0.2;
    a.warmth = 0.25;
    return a;
}

void BM_Memcpy12MP(benchmark::State& state) {
    const QImage& src = photo12MP();
    QImage dst(src.size(), src.format());
    for (auto _ : state) {
        std::memcpy(dst.bits(), src.constBits(), size_t(src.sizeInBytes()));
        benchmark::DoNotOptimize(dst.bits());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * src.sizeInBytes());
}
BENCHMARK(BM_Memcpy12MP)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FilterChain(benchmark::State& state) {
    const auto filter = PhotoFilter(state.range(0));
    state.SetLabel(caseName(filter).toStdString());
    const QImage& src = photo12MP();
    const PhotoAdjustments a = benchAdjustments();
    ImageComposer::renderFilteredImage(filter, a, src);  // tables compiled and cached, as between renders
    for (auto _ : state) benchmark::DoNotOptimize(ImageComposer::renderFilteredImage(filter, a, src));
    state.SetBytesProcessed(state.iterations() * src.sizeInBytes());
}
BENCHMARK(BM_FilterChain)->DenseRange(0, 11)->Unit(benchmark::kMillisecond)->UseRealTime();

// A look alone, adjustments neutral.
void BM_FilterOnly(benchmark::State& state) {
    const auto filter = PhotoFilter(state.range(0));
    state.SetLabel(caseName(filter).toStdString());
    const QImage& src = photo12MP();
    ImageComposer::renderFilteredImage(filter, PhotoAdjustments::neutral(), src);
    for (auto _ : state) benchmark::DoNotOptimize(ImageComposer::renderFilteredImage(filter, PhotoAdjustments::neutral(), src));
    state.SetBytesProcessed(state.iterations() * src.sizeInBytes());
}
BENCHMARK(BM_FilterOnly)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Compiling one table (a new adjustment value while a slider moves), on a tiny image.
void BM_TableCompile(benchmark::State& state) {
    const QImage tiny = test::scenePhoto(8, 8);
    for (auto _ : state) {
        state.PauseTiming();
        ImageComposer::releaseCaches();
        state.ResumeTiming();
        benchmark::DoNotOptimize(ImageComposer::renderFilteredImage(PhotoFilter::ccdDiary, benchAdjustments(), tiny));
    }
}
BENCHMARK(BM_TableCompile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: OpenCV's per-channel one-dimensional table (cv::LUT, the cheapest per-pixel colour map
// it has) on the same pixels, a warm contrast curve per channel, on OpenCV's default threads.
void BM_OpenCvLut(benchmark::State& state) {
    const QImage& src = photo12MP();
    const cv::Mat in(src.height(), src.width(), CV_8UC4, const_cast<uchar*>(src.constBits()), size_t(src.bytesPerLine()));
    cv::Mat table(1, 256, CV_8UC4);
    for (int i = 0; i < 256; ++i) {
        const double v = i / 255.0, curved = v * v * (3 - 2 * v);  // smoothstep contrast
        const auto level = [&](double gain) { return cv::saturate_cast<uchar>(255 * std::min(1.0, gain * curved)); };
        table.at<cv::Vec4b>(i) = cv::Vec4b(level(0.94), level(1.0), level(1.06), uchar(i));  // B, G, R, A
    }
    cv::Mat out;
    for (auto _ : state) {
        cv::LUT(in, table, out);
        benchmark::DoNotOptimize(out.data);
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::to_string(cv::getNumThreads()) + " threads");
    state.SetBytesProcessed(state.iterations() * src.sizeInBytes());
}
BENCHMARK(BM_OpenCvLut)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same stages as ccdDiary plus the adjustments, each done with OpenCV primitives on float
// planes: colour controls as one affine cv::transform, exposure and white balance through linear
// light with cv::pow, vibrance from per-pixel max/min, the transfer look's curve with cv::exp.
void srgbDecode(cv::Mat& m) {
    m = (m + 0.055) / 1.055;
    cv::max(m, 0, m);
    cv::pow(m, 2.4, m);
}
void srgbEncode(cv::Mat& m) {
    cv::max(m, 0, m);
    cv::pow(m, 1 / 2.4, m);
    m = m * 1.055 - 0.055;
}
cv::Matx34f colourControlsMatrix(float sat, float bright, float contrast) {
    const float w[3] = {0.0721f, 0.7154f, 0.2125f};  // BGR
    cv::Matx34f m;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) m(i, j) = contrast * ((i == j ? sat : 0.0f) + (1 - sat) * w[j]);
        m(i, 3) = contrast * bright + 0.5f * (1 - contrast);
    }
    return m;
}
void logisticCurve(cv::Mat& m, float strength) {
    cv::Mat e;
    cv::exp((m - 0.5) * -strength, e);
    m = 1.0 / (1.0 + e);
    const float lo = 1 / (1 + std::exp(strength / 2)), hi = 1 / (1 + std::exp(-strength / 2));
    m = (m - lo) / (hi - lo);
}
void BM_OpenCvStages(benchmark::State& state) {
    const QImage& src = photo12MP();
    const PhotoAdjustments a = benchAdjustments();
    const cv::Mat in(src.height(), src.width(), CV_8UC4, const_cast<uchar*>(src.constBits()), size_t(src.bytesPerLine()));
    const engine::Matrix3 wb = engine::temperatureTintMatrix({6500, 0}, {6500 + a.warmth * 2800, 0});
    cv::Matx33f wbBgr;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) wbBgr(2 - i, 2 - j) = wb.m[i * 3 + j];
    for (auto _ : state) {
        cv::Mat bgr, f;
        cv::cvtColor(in, bgr, cv::COLOR_BGRA2BGR);
        bgr.convertTo(f, CV_32FC3, 1 / 255.0);
        cv::transform(f, f, colourControlsMatrix(0.82f, 0.03f, 1.18f));        // ccdDiary colour controls
        cv::transform(f, f, cv::Matx33f(1.1f, 0, 0, 0, 1.1f, 0, 0, 0, 1.1f));  // transfer: saturation (approximate)
        logisticCurve(f, 2.5f);                                                // transfer: curve
        cv::transform(f, f, cv::Matx34f(0.86f, 0, 0, 0, 0, 0.97f, 0, 0.02f, 0, 0, 0.96f, 0.06f));
        srgbDecode(f);                                                         // exposure in linear light
        f *= std::exp2(a.exposure);
        srgbEncode(f);
        cv::transform(f, f, colourControlsMatrix(float(a.saturation), float(a.brightness), float(a.contrast)));
        std::vector<cv::Mat> ch;                                               // vibrance
        cv::split(f, ch);
        cv::Mat mx, mn, y, w;
        cv::max(ch[0], ch[1], mx), cv::max(mx, ch[2], mx);
        cv::min(ch[0], ch[1], mn), cv::min(mn, ch[2], mn);
        y = ch[0] * 0.0721 + ch[1] * 0.7154 + ch[2] * 0.2125;
        w = 1.0 - (mx - mn);
        cv::Mat factor = 1.0 + a.vibrance * w.mul(w);
        for (auto& c : ch) c = y + (c - y).mul(factor);
        cv::merge(ch, f);
        srgbDecode(f);                                                         // white balance
        cv::transform(f, f, wbBgr);
        srgbEncode(f);
        cv::Mat out8, out;
        f.convertTo(out8, CV_8UC3, 255.0);
        cv::cvtColor(out8, out, cv::COLOR_BGR2BGRA);
        benchmark::DoNotOptimize(out.data);
    }
    state.SetBytesProcessed(state.iterations() * src.sizeInBytes());
}
BENCHMARK(BM_OpenCvStages)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString writePhoto = QStringLiteral("--write-photo=");
    bool wrote = false;
    for (const QString& arg : QCoreApplication::arguments()) {
        if (!arg.startsWith(writePhoto)) continue;
        const QString path = arg.mid(writePhoto.size());
        if (!photo12MP().save(path, nullptr, 92)) {
            std::fprintf(stderr, "bench_engine: could not write %s\n", qPrintable(path));
            return 1;
        }
        wrote = true;
    }
    if (wrote) return 0;
    cv::setNumThreads(-1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
