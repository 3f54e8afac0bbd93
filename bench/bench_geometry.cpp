// SPDX-License-Identifier: GPL-3.0-or-later
// Mask geometry and outline rendering on a 1024 × 768 mask of one subject.
//
//   ninja -C build bench_geometry && ./build/bench/bench_geometry --benchmark_repetitions=5 \
//       --benchmark_report_aggregates_only=true
//
// Compare BM_GrowComponentsTrace with BM_OpenCvGrowComponentsContours (the same work done with
// distanceTransform + connectedComponents + findContours) and read the outline times per style.
#include "render/composition/image_composer.h"
#include "render/masks/mask_analysis.h"
#include "render/outlines/outlines.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <opencv2/imgproc.hpp>

using namespace tessivo;

namespace {

// A person with a raised arm and a separate object beside them, antialiased like a model mask.
QImage subjectMask() {
    static const QImage mask = [] {
        const int width = 1024, height = 768;
        QImage m(width, height, QImage::Format_Grayscale8);
        m.fill(0);
        QPainter p(&m);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        const double cx = width * 0.46;
        p.drawEllipse(QPointF(cx, 190), 78, 92);
        QPainterPath body;
        body.moveTo(cx - 60, 270);
        body.cubicTo(cx - 190, 300, cx - 230, 420, cx - 240, height + 2.0);
        body.lineTo(cx + 240, height + 2.0);
        body.cubicTo(cx + 230, 420, cx + 190, 300, cx + 60, 270);
        body.closeSubpath();
        p.drawPath(body);
        QPainterPath arm;
        arm.moveTo(cx + 150, 330);
        arm.cubicTo(cx + 260, 250, cx + 280, 160, cx + 250, 80);
        arm.lineTo(cx + 300, 70);
        arm.cubicTo(cx + 340, 170, cx + 320, 300, cx + 200, 400);
        arm.closeSubpath();
        p.drawPath(arm);
        p.drawEllipse(QPointF(cx + 275, 62), 34, 30);
        p.end();
        return m;
    }();
    return mask;
}

constexpr int kRadius = 12;  // the solid outline's growth at width 1 on this mask

void BM_GrowComponentsTrace(benchmark::State& state) {
    const auto pixels = ImageComposer::maskPixels(subjectMask());
    for (auto _ : state) {
        const QByteArray grown = growMask(pixels->pixels, pixels->width, pixels->height, kRadius);
        const auto parts = maskComponents(grown, pixels->width, pixels->height);
        size_t points = 0;
        for (const auto& part : parts)
            points += size_t(traceComponentOutline(part, pixels->width, pixels->height, 4).size());
        benchmark::DoNotOptimize(points);
    }
}
BENCHMARK(BM_GrowComponentsTrace)->Unit(benchmark::kMillisecond);

void BM_OpenCvGrowComponentsContours(benchmark::State& state) {
    const QImage m = subjectMask();
    const cv::Mat mask(m.height(), m.width(), CV_8UC1, const_cast<uchar*>(m.constBits()), size_t(m.bytesPerLine()));
    cv::Mat background, distance, grown, labels;
    for (auto _ : state) {
        cv::compare(mask, 128, background, cv::CMP_LT);
        cv::distanceTransform(background, distance, cv::DIST_L2, 3);
        cv::compare(distance, kRadius, grown, cv::CMP_LE);
        const int count = cv::connectedComponents(grown, labels, 8, CV_32S);
        std::vector<std::vector<cv::Point>> contours;
        cv::findContours(grown, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
        benchmark::DoNotOptimize(count);
        benchmark::DoNotOptimize(contours.size());
    }
}
BENCHMARK(BM_OpenCvGrowComponentsContours)->Unit(benchmark::kMillisecond);

// One subject outline at width 1. The width value steps by 1/10000 between iterations, which
// changes the cache key but not the metrics, so every iteration renders.
void BM_SubjectStroke(benchmark::State& state) {
    const auto style = EditorStrokeStyle(state.range(0));
    const QImage mask = subjectMask();
    ImageComposer::maskPixels(mask);  // the pixel cache is warm in the app too
    int step = 0;
    for (auto _ : state) {
        const double width = 1.0 - (step++ % 64) * 1e-4;
        benchmark::DoNotOptimize(renderSubjectStrokeOverlay(mask, style, width));
    }
    state.SetLabel(rawValue(style).toStdString());
}
BENCHMARK(BM_SubjectStroke)->DenseRange(int(EditorStrokeStyle::dash), int(EditorStrokeStyle::heart))->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
