// SPDX-License-Identifier: GPL-3.0-or-later
// Editor screen figures: an adjustment slider's interactive preview on a 12-megapixel photo (from
// the delayed write to the preview in the store, the 35 ms render debounce included), opening the
// editor to its first preview, and switching tools (the panel built on the main thread).
//
//   ninja -C build bench_editor_screen && QT_QPA_PLATFORM=offscreen ./build/bench/bench_editor_screen
#include "bench_fixtures.h"
#include "app/preferences.h"
#include "app/tessivo_store.h"
#include "app/tessivo_store_test_access.h"
#include "core/memory.h"
#include "ui/root_window.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <memory>

using namespace tessivo;
using namespace tessivo::bench;

namespace {

// The app's window over a store in the editor with a 12-megapixel photo.
struct EditorFixture {
    QTemporaryDir dir;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<TessivoStore> store;
    std::unique_ptr<QQmlApplicationEngine> engine;

    EditorFixture() {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        preferences = std::make_unique<Preferences>(dir.filePath("prefs.ini"));
        preferences->setBool(Preferences::completedFirstCaptureKey, true);
        store = std::make_unique<TessivoStore>(TessivoStore::Dependencies{preferences.get(), nullptr});
        engine = std::make_unique<QQmlApplicationEngine>();
        loadRootWindow(*engine, *store);
        open();
    }
    // Accepts the photo and opens the editor; returns the milliseconds from opening to the first
    // editor preview in the store.
    double open() {
        store->acceptPhoto(gradientPhoto(4000, 3000), false);
        spinUntil([&] { return store->isEditorReady(); });
        QElapsedTimer clock;
        clock.start();
        store->openEditor();
        spinUntil([&] { return !store->editorPreviewImage().isNull(); });
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        spinUntil([&] { return StoreTestAccess::subjectsSettled(*store) &&
                               !StoreTestAccess::pendingEditorPreviewSignature(*store); });
        return ms;
    }
};

EditorFixture& editor() { return sharedFixture<EditorFixture>(); }

void BM_AdjustInteractivePreview12MP(benchmark::State& state) {
    EditorFixture& f = editor();
    f.store->selectTool(EditorTool::adjust);
    double v = 1.05;
    for (auto _ : state) {
        v = v > 1.4 ? 1.05 : v + 0.03;  // a new value each time, as a drag gives
        const int generation = f.store->editorPreviewGeneration();
        f.store->writeAdjustment(PhotoAdjustmentKind::contrast, v, true);
        spinUntil([&] { return f.store->editorPreviewGeneration() != generation; });
    }
    state.SetLabel("840 px, 35 ms debounce included");
}
BENCHMARK(BM_AdjustInteractivePreview12MP)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_OpenEditorToFirstPreview12MP(benchmark::State& state) {
    EditorFixture& f = editor();
    for (auto _ : state) {
        const double ms = f.open();
        state.SetIterationTime(ms / 1000);
    }
}
BENCHMARK(BM_OpenEditorToFirstPreview12MP)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_SwitchTool(benchmark::State& state) {
    EditorFixture& f = editor();
    const EditorTool tools[] = {EditorTool::adjust, EditorTool::sticker, EditorTool::text, EditorTool::frame,
                                EditorTool::stroke, EditorTool::entity};
    int i = 0;
    for (auto _ : state) {
        // selectTool rebuilds the panel synchronously on the main thread.
        f.store->selectTool(tools[i++ % 6]);
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetLabel("main thread: selectTool and the new panel");
}
BENCHMARK(BM_SwitchTool)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60);

}  // namespace

int main(int argc, char** argv) { return runBenchmarks(argc, argv); }
