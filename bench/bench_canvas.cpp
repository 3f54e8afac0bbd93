// SPDX-License-Identifier: GPL-3.0-or-later
// The entity brush's work per move event: accumulating the samples of one move and redrawing the
// trail's changed part, and the store's subject test of those samples with ten subjects.
//
//   ninja -C build bench_canvas && QT_QPA_PLATFORM=offscreen ./build/bench/bench_canvas
#include "bench_fixtures.h"
#include "app/preferences.h"
#include "app/tessivo_store.h"
#include "app/tessivo_store_test_access.h"
#include "core/memory.h"
#include "render/composition/image_composer.h"
#include "render/outlines/outlines.h"
#include "ui/canvas/entity_brush.h"
#include "ui/canvas/entity_brush_stroke_accumulator.h"
#include "ui/canvas/region_overlay_item.h"

#include <QGuiApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QThread>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

using namespace tessivo;
using namespace tessivo::bench;

namespace {

constexpr QSizeF canvas{644, 483};
constexpr QSizeF crop{161.5, 0};

// One move of a long wavy stroke (about 12 points per event, as a finger moves at 60 events per
// second) plus the trail redraw the item does for it: the changed rectangle of a photo-window
// sized image at scale 2 is cleared and the trail drawn through it.
void BM_BrushMoveAndTrailRedraw(benchmark::State& state) {
    EntityBrushStrokeAccumulator accumulator;
    QImage target(QSize(321 * 2, 483 * 2), QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(2);
    target.fill(Qt::transparent);
    int step = 0;
    QPointF start(20, 240);
    for (auto _ : state) {
        // Long strokes: start over after 300 moves (about five seconds of brushing).
        if (step == 300) {
            accumulator.reset();
            target.fill(Qt::transparent);
            step = 0;
        }
        const double t = step * 0.05;
        const QPointF location(20 + std::fmod(step * 9.0, 280.0), 240 + 150 * std::sin(t));
        const QList<QPointF>& samples = accumulator.addChange(start, location, canvas, crop);
        benchmark::DoNotOptimize(samples.data());
        const QRectF dirty = accumulator.lastTrailChange().adjusted(-11, -11, 11, 11);
        QPainter painter(&target);
        painter.setClipRect(dirty);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillRect(dirty, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        EntityBrush::drawTrail(painter, accumulator.trail(), dirty);
        ++step;
    }
}
BENCHMARK(BM_BrushMoveAndTrailRedraw)->Unit(benchmark::kMillisecond);

// A subject whose 256 × 192 hit grid is set inside a disc.
DetectedSubject discSubject(double cx, double cy, double r) {
    constexpr int w = 256, h = 192;
    QByteArray pixels(w * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = (x + 0.5) / w - cx, dy = (y + 0.5) / h - cy;
            if (dx * dx + dy * dy <= r * r) pixels[y * w + x] = char(255);
        }
    DetectedSubject subject;
    subject.hitTestMask = {pixels, w, h};
    subject.bounds = QRectF(cx - r, cy - r, 2 * r, 2 * r);
    QImage mask(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y) std::memcpy(mask.scanLine(y), pixels.constData() + y * w, w);
    subject.mask = mask;
    return subject;
}

// The samples of one move tested against ten subjects: one move that touches none of them (every
// subject is tested) and one over a subject already selected (the usual case mid-stroke).
void BM_ApplyEntityBrush10Subjects(benchmark::State& state) {
    QTemporaryDir dir;
    Preferences preferences(dir.filePath("prefs.ini"));
    TessivoStore store(TessivoStore::Dependencies{&preferences, nullptr});
    EditorSnapshot s = store.makeSnapshot();
    for (int i = 0; i < 10; ++i) s.detectedSubjects << discSubject(0.1 + 0.08 * i, 0.3 + 0.04 * (i % 3), 0.035);
    s.selectedSubjectIDs = {s.detectedSubjects.first().id};
    store.restoreSnapshot(s);
    const bool overSelected = state.range(0) == 1;
    const QPointF base = overSelected ? QPointF(0.1, 0.3) : QPointF(0.5, 0.85);
    const QList<QPointF> samples{base, base + QPointF(0.004, 0.002), base + QPointF(0.008, 0.004), base + QPointF(0.012, 0.006)};
    for (auto _ : state) benchmark::DoNotOptimize(store.applyEntityBrush(samples));
}
BENCHMARK(BM_ApplyEntityBrush10Subjects)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);



// The main thread's work for one move event of a region drag with the shape tool: the draft
// update through the controller and the repaint of the live region layer (colour cut-out over
// the mono photo) at the photo window's size; a sticker drag is the draft update alone (its image
// item only moves).
void BM_DragMoveEvent(benchmark::State& state) {
    const bool region = state.range(0) == 0;
    QTemporaryDir dir;
    Preferences preferences(dir.filePath("prefs.ini"));
    TessivoStore store(TessivoStore::Dependencies{&preferences, nullptr});
    store.acceptPhoto(gradientPhoto(4000, 3000), false);
    spinUntil([&] { return store.isEditorReady(); });
    store.openEditor();
    spinUntil([&] { return StoreTestAccess::subjectsSettled(store); });
    const QUuid id = region ? store.addColorRegionOfShape(SelectiveShape::shape2) : store.addSticker(StickerKind::builtIn("star"));
    spinUntil([&] { return !store.editorFilteredSourceImage().isNull() && !StoreTestAccess::pendingEditorPreviewSignature(store); });
    CanvasController controller;
    controller.setStore(&store);
    controller.setCanvasSize(canvas);
    controller.setCropOffset(crop);
    RegionOverlayItem overlay;
    overlay.setController(&controller);
    overlay.setSize(QSizeF(321, 483));
    overlay.setLive(true);
    QImage target(321, 483, QImage::Format_ARGB32_Premultiplied);
    const QString key = id.toString(QUuid::WithoutBraces);
    int step = 0;
    for (auto _ : state) {
        const double t = (step++ % 200) * 0.5;
        if (region) {
            controller.moveRegion(key, t, t * 0.5);
            target.fill(Qt::transparent);
            QPainter painter(&target);
            overlay.paint(&painter);
        } else {
            controller.moveSticker(key, t, t * 0.5);
        }
    }
    controller.endRegionGesture(key);
    controller.endStickerGesture(key);
}
BENCHMARK(BM_DragMoveEvent)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One live subject outline while the width slider moves, as the canvas asks for it: the 1300-pixel
// preview's mask reduced to 640 pixels and outlined at a width that changes every frame (so no
// render comes from the outline cache), for each style. Runs off the main thread in the app.
void BM_LiveSubjectOutline(benchmark::State& state) {
    const auto style = EditorStrokeStyle(state.range(0));
    QImage mask(1300, 975, QImage::Format_Grayscale8);
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x) {
            const double dx = (x - 650) / 330.0, dy = (y - 500) / 380.0;
            mask.scanLine(y)[x] = dx * dx + dy * dy <= 1 ? 255 : 0;
        }
    int step = 0;
    for (auto _ : state) {
        const double width = 0.3 + (step++ % 500) * 1e-3;
        benchmark::DoNotOptimize(renderSubjectStrokeOverlay(ImageComposer::downscaledMask(mask, 640), style, width));
    }
    state.SetLabel(rawValue(style).toStdString());
}
BENCHMARK(BM_LiveSubjectOutline)->DenseRange(int(EditorStrokeStyle::dash), int(EditorStrokeStyle::heart))->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runBenchmarks(argc, argv); }
