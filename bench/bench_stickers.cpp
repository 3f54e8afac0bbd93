// SPDX-License-Identifier: GPL-3.0-or-later
// The user sticker library: what deleting a sticker costs the main thread (library index rewrite,
// document and undo history), what handing two subjects over costs the main thread, and the
// background work behind it (cut-outs, thumbnails, PNG encoding, files and index).
//
//   ninja -C build bench_stickers && QT_QPA_PLATFORM=offscreen ./build/bench/bench_stickers
#include "bench_fixtures.h"
#include "app/preferences.h"
#include "app/subject_stickers.h"
#include "app/tessivo_store.h"
#include "app/tessivo_store_test_access.h"
#include "core/memory.h"
#include "render/masks/mask_analysis.h"
#include "render/layers/sticker_images.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

using namespace tessivo;
using namespace tessivo::bench;

namespace {

// Two subjects of a 768 x 576 recognition image, as automatic recognition hands them over.
struct RecognitionScene {
    QImage image = gradientPhoto(768, 576);
    QList<DetectedSubject> subjects() const {
        QList<DetectedSubject> result;
        for (const QImage& mask : {discMask(768, 576, 250, 300, 180), discMask(768, 576, 600, 200, 120)}) {
            DetectedSubject subject;
            subject.mask = mask;
            subject.bounds = maskBounds(mask);
            result << subject;
        }
        return result;
    }
};

// A store in the sticker tool over a library of 60 stickers, with a full undo history.
struct StoreFixture {
    QTemporaryDir dir;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<TessivoStore> store;

    StoreFixture() {
        QDir(userStickerDirectory()).removeRecursively();
        UserStickerLibrary library(userStickerDirectory());
        const RecognitionScene scene;
        for (int i = 0; i < 30; ++i) library.addEncodedStickers(encodeSubjectStickers(scene.subjects(), scene.image, CancellationToken::none()));
        preferences = std::make_unique<Preferences>(dir.filePath("prefs.ini"));
        store = std::make_unique<TessivoStore>(TessivoStore::Dependencies{preferences.get(), nullptr});
        store->acceptPhoto(gradientPhoto(1600, 1200), false);
        spinUntil([&] { return store->isEditorReady(); });
        store->openEditor();
        spinUntil([&] { return StoreTestAccess::subjectsSettled(*store); });
        store->selectTool(EditorTool::sticker);
        for (int i = 0; i < 40; ++i) store->addSticker(StickerKind::builtIn("heart"));
    }
};

StoreFixture& fixture() { return sharedFixture<StoreFixture>(); }

// Runs the main thread's event loop until `done`, returning the time the main thread spent busy in it
// (the loop never blocks waiting for events here, so every slice is work done for the caller).
qint64 mainThreadNanosecondsUntil(const std::function<bool()>& done) {
    qint64 busy = 0;
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 20000) {
        QElapsedTimer slice;
        slice.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        busy += slice.nsecsElapsed();
        QThread::usleep(50);
    }
    return busy;
}

// The delete button of the sticker panel, for a sticker placed twice and in the undo history: the
// main thread's share (the call, then applying the library's answer); the index rewrite runs in the
// background and is not counted.
void BM_DeleteUserSticker_MainThread(benchmark::State& state) {
    StoreFixture& f = fixture();
    const RecognitionScene scene;
    const QList<EncodedUserSticker> encoded = encodeSubjectStickers(scene.subjects().mid(0, 1), scene.image, CancellationToken::none());
    for (auto _ : state) {
        const QList<UserStickerAsset> added = f.store->userStickerLibrary()->addEncodedStickers(encoded);
        if (added.isEmpty()) {
            state.SkipWithError("could not write a sticker");
            break;
        }
        const StickerKind kind = StickerKind::user(added[0]);
        f.store->addSticker(kind, stickerImage(kind));
        f.store->addSticker(kind, stickerImage(kind));
        bool finished = false;
        auto connection = QObject::connect(f.store.get(), &TessivoStore::userStickerDeletionFinished, [&](bool) { finished = true; });

        QElapsedTimer call;
        call.start();
        f.store->deleteUserSticker(added[0]);
        const qint64 callNs = call.nsecsElapsed();
        const qint64 applyNs = mainThreadNanosecondsUntil([&] { return finished; });
        QObject::disconnect(connection);
        state.SetIterationTime(double(callNs + applyNs) * 1e-9);
    }
    state.SetLabel(QStringLiteral("library of %1, %2 undo snapshots")
                       .arg(f.store->userStickerLibrary()->loadUserStickers().size())
                       .arg(f.store->editorSnapshots().size())
                       .toStdString());
}
BENCHMARK(BM_DeleteUserSticker_MainThread)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

// The same deletion from the call to the document without it, the background index rewrite included.
void BM_DeleteUserSticker_Total(benchmark::State& state) {
    StoreFixture& f = fixture();
    const RecognitionScene scene;
    const QList<EncodedUserSticker> encoded = encodeSubjectStickers(scene.subjects().mid(0, 1), scene.image, CancellationToken::none());
    for (auto _ : state) {
        state.PauseTiming();
        const QList<UserStickerAsset> added = f.store->userStickerLibrary()->addEncodedStickers(encoded);
        const StickerKind kind = StickerKind::user(added.value(0));
        f.store->addSticker(kind, stickerImage(kind));
        bool finished = false;
        auto connection = QObject::connect(f.store.get(), &TessivoStore::userStickerDeletionFinished, [&](bool) { finished = true; });
        state.ResumeTiming();
        f.store->deleteUserSticker(added.value(0));
        spinUntil([&] { return finished; });
        QObject::disconnect(connection);
    }
}
BENCHMARK(BM_DeleteUserSticker_Total)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// The main thread's share of handing two recognised subjects to the library; the work itself runs
// in the background (waited for outside the timing).
void BM_RequestTwoSubjects_MainThread(benchmark::State& state) {
    StoreFixture& f = fixture();
    const RecognitionScene scene;
    for (auto _ : state) {
        state.PauseTiming();
        const QList<DetectedSubject> subjects = scene.subjects();  // new ids: never handed over before
        int finished = 0;
        auto connection = QObject::connect(f.store.get(), &TessivoStore::subjectStickerPersistenceFinished, [&](int) { ++finished; });
        state.ResumeTiming();
        f.store->requestSubjectStickerPersistence(subjects, scene.image, TessivoStore::StickerPersistencePair::automatic);
        state.PauseTiming();
        spinUntil([&] { return finished > 0; });
        QObject::disconnect(connection);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RequestTwoSubjects_MainThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The background work for two subjects: cut-outs, thumbnails and PNG encoding (no lock held), then
// the locked part alone.
void BM_PersistTwoSubjects(benchmark::State& state) {
    const RecognitionScene scene;
    const QList<DetectedSubject> subjects = scene.subjects();
    QTemporaryDir dir;
    const UserStickerLibrary library(dir.filePath("StickerHistory"));
    for (auto _ : state) benchmark::DoNotOptimize(persistSubjectStickers(library, subjects, scene.image, CancellationToken::none()));
}
BENCHMARK(BM_PersistTwoSubjects)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PersistTwoSubjects_LockedPart(benchmark::State& state) {
    const RecognitionScene scene;
    const QList<EncodedUserSticker> encoded = encodeSubjectStickers(scene.subjects(), scene.image, CancellationToken::none());
    QTemporaryDir dir;
    const UserStickerLibrary library(dir.filePath("StickerHistory"));
    for (auto _ : state) benchmark::DoNotOptimize(library.addEncodedStickers(encoded));
}
BENCHMARK(BM_PersistTwoSubjects_LockedPart)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    tessivo::keepLargeBuffersInProcess();  // as the app does at start
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // A data folder of this run's own: the sticker library is written for real.
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tessivo-bench-stickers-%1").arg(QCoreApplication::applicationPid()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    endSharedFixtures();
    QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
    return 0;
}
