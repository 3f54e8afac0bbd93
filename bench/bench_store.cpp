// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-app figures of the store: from an edit to the new editor preview, and a 12-megapixel save.
// Each figure is shown next to its floor (the bare render, a memcpy of the same pixels), so the
// ratios can be compared across machines.
//
//   ninja -C build bench_store && QT_QPA_PLATFORM=offscreen ./build/bench/bench_store
#include "bench_fixtures.h"
#include "app/photo_library.h"
#include "app/preferences.h"
#include "app/tessivo_store.h"
#include "app/tessivo_store_test_access.h"
#include "render/composition/image_composer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include "core/memory.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <memory>

using namespace tessivo;
using namespace tessivo::bench;

namespace {

// A store in the editor with a 1300-pixel preview source and colour keep around a subject.
struct EditorFixture {
    QTemporaryDir dir;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<TessivoStore> store;

    EditorFixture() {
        preferences = std::make_unique<Preferences>(dir.filePath("prefs.ini"));
        store = std::make_unique<TessivoStore>(TessivoStore::Dependencies{preferences.get(), nullptr});
        store->selectFilter(PhotoFilter::ccdDiary);
        store->acceptPhoto(gradientPhoto(4000, 3000), false);
        spinUntil([&] { return store->isEditorReady(); });
        store->openEditor();
        // Automatic recognition (nothing found here) runs 150 ms after the editor opens.
        spinUntil([&] { return StoreTestAccess::subjectsSettled(*store); });
        EditorSnapshot s = store->makeSnapshot();
        s.subjectMask = discMask(1300, 975, 650, 490, 300);
        s.showStroke = true;
        s.strokeStyle = EditorStrokeStyle::dash;
        store->restoreSnapshot(s);
        store->commitCaptionText("Benchmark");
        settle();
    }
    void settle() {
        spinUntil([&] { return !StoreTestAccess::pendingEditorPreviewSignature(*store) && !store->editorPreviewImage().isNull() &&
                               !store->isIdentifyingEntity(); });
    }
    // Runs one edit and waits for the preview it causes.
    void editAndWait(const std::function<void()>& edit) {
        const int generation = store->editorPreviewGeneration();
        edit();
        spinUntil([&] { return store->editorPreviewGeneration() != generation; });
    }
};

EditorFixture& editor() { return sharedFixture<EditorFixture>(); }

void BM_EditToPreview_CaptionColour(benchmark::State& state) {
    EditorFixture& f = editor();
    for (auto _ : state) {
        // Always a real change, whatever the previous run left.
        const double red = f.store->textOverlay().color.red > 0.5 ? 0.2 : 0.8;
        f.editAndWait([&] { f.store->setCaptionColor(red, 0.1, 0.1, 1); });
    }
    state.SetLabel("1300 px, colour keep, filtered image reused");
}
BENCHMARK(BM_EditToPreview_CaptionColour)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EditToPreview_Adjustment(benchmark::State& state) {
    EditorFixture& f = editor();
    for (auto _ : state) {
        const double contrast = f.store->photoAdjustments().contrast > 1.15 ? 1.1 : 1.2;
        f.editAndWait([&] {
            f.store->setAdjustment(PhotoAdjustmentKind::contrast, contrast);
            f.store->requestEditorPreviewRender();
        });
    }
    state.SetLabel("1300 px, colour keep, filter pass again");
}
BENCHMARK(BM_EditToPreview_Adjustment)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same render called directly: the floor of the edit-to-preview figures.
void BM_BareRender_CaptionColour(benchmark::State& state) {
    EditorFixture& f = editor();
    EditorCompositionInput in;
    in.source = f.store->previewSourceImage();
    in.filter = PhotoFilter::ccdDiary;
    in.subjectMask = f.store->subjectMask();
    in.subjectStrokeOverlay = f.store->cachedSubjectStrokeOverlay();
    in.showStroke = true;
    in.strokeStyle = EditorStrokeStyle::dash;
    in.nubraText = "Benchmark";
    const QImage filtered = f.store->editorFilteredSourceImage();
    for (auto _ : state) benchmark::DoNotOptimize(ImageComposer::renderEditorPreview(in, std::nullopt, filtered));
}
BENCHMARK(BM_BareRender_CaptionColour)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Memcpy_1300(benchmark::State& state) {
    const QImage source = gradientPhoto(1300, 975);
    QImage target(source.size(), source.format());
    for (auto _ : state) {
        std::memcpy(target.bits(), source.constBits(), size_t(source.sizeInBytes()));
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_Memcpy_1300)->Unit(benchmark::kMicrosecond)->UseRealTime();

// ---- Saving ------------------------------------------------------------------------------------------

// A 12-megapixel document; with a frame the print has transparent edges and is saved as PNG.
EditorCompositionInput twelveMegapixelDocument(PhotoFrameStyle frame = PhotoFrameStyle::none) {
    EditorCompositionInput in;
    in.source = gradientPhoto(4000, 3000);
    in.filter = PhotoFilter::ccdDiary;
    in.subjectMask = discMask(1024, 768, 512, 384, 250);
    in.regions = {ColorRegion{}};
    in.nubraText = "Saved";
    in.frameStyle = frame;
    PhotoSticker sticker;
    sticker.kind = StickerKind::builtIn("heart");
    in.stickers = {sticker};
    return in;
}

// What a save does between the tap and the library's answer: compose, keep a 512 copy, encode
// and write the file.
void BM_Save12MP(benchmark::State& state) {
    const EditorCompositionInput in = twelveMegapixelDocument(state.range(0) ? PhotoFrameStyle::frame2 : PhotoFrameStyle::none);
    QTemporaryDir dir;
    PhotoLibrary library(dir.path());
    for (auto _ : state) {
        const QImage full = ImageComposer::composeEditedImage(in);
        const QImage copy = ImageComposer::downscaled(TessivoStore::savedCopyLongestSide, full);
        const auto result = library.writeImage(full);
        benchmark::DoNotOptimize(copy.constBits());
        state.PauseTiming();
        if (!result.saved) state.SkipWithError(qPrintable(result.error));
        state.SetLabel(QStringLiteral("4000 x 3000, filter, colour keep, region, caption, sticker%1 -> %2")
                           .arg(state.range(0) ? ", frame" : "", QFileInfo(result.filePath).suffix())
                           .toStdString());
        QFile::remove(result.filePath);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Save12MP)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_Save12MP_ComposeOnly(benchmark::State& state) {
    const EditorCompositionInput in = twelveMegapixelDocument(state.range(0) ? PhotoFrameStyle::frame2 : PhotoFrameStyle::none);
    for (auto _ : state) benchmark::DoNotOptimize(ImageComposer::composeEditedImage(in));
}
BENCHMARK(BM_Save12MP_ComposeOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_Save12MP_EncodeOnly(benchmark::State& state) {
    const QImage full = gradientPhoto(4000, 3000);
    for (auto _ : state) {
        QString suffix;
        benchmark::DoNotOptimize(PhotoLibrary::encode(full, &suffix));
    }
}
BENCHMARK(BM_Save12MP_EncodeOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Encoding and the atomic write (temporary file, flush to disk, rename) of the composed photo.
void BM_Save12MP_WriteOnly(benchmark::State& state) {
    const QImage full = ImageComposer::composeEditedImage(
        twelveMegapixelDocument(state.range(0) ? PhotoFrameStyle::frame2 : PhotoFrameStyle::none));
    QTemporaryDir dir;
    PhotoLibrary library(dir.path());
    for (auto _ : state) {
        const auto result = library.writeImage(full);
        state.PauseTiming();
        state.SetLabel(QStringLiteral("%1, format %2").arg(QFileInfo(result.filePath).suffix()).arg(int(full.format())).toStdString());
        QFile::remove(result.filePath);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Save12MP_WriteOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_Memcpy_12MP(benchmark::State& state) {
    const QImage source = gradientPhoto(4000, 3000);
    QImage target(source.size(), source.format());
    for (auto _ : state) {
        std::memcpy(target.bits(), source.constBits(), size_t(source.sizeInBytes()));
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_Memcpy_12MP)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return runBenchmarks(argc, argv); }
