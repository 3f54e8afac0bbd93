// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the stage flow: the first stage, preferences across instances, accepting a photo,
// developing, entering and leaving the editor.
#include "store_fixture.h"
#include "test_support.h"

#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>

using namespace tessivo;
using namespace std::chrono_literals;
using tessivo::test::gradientPhoto;
using tessivo::test::waitUntil;

// A fresh store starts at launch. A store built after completedFirstCapture is set starts at the
// camera instead.
TEST_F(StoreTest, FirstStageFollowsCompletedFirstCapture) {
    EXPECT_EQ(store->stage(), AppStage::launch);
    preferences->setBool(Preferences::completedFirstCaptureKey, true);
    makeStore();
    EXPECT_EQ(store->stage(), AppStage::camera);
}

TEST_F(StoreTest, PreferencesPersistAcrossInstances) {
    preferences->setBool(Preferences::entityGuideCompletedKey, true);
    preferences->setText(Preferences::dismissedUpdatePromptVersionKey, "2.1");
    // sync flushes to prefs.ini, so a second Preferences on the same file sees the values. An
    // unset bool reads false and an absent text reads nullopt.
    preferences->sync();
    Preferences reopened(dir.filePath("prefs.ini"));
    EXPECT_TRUE(reopened.boolValue(Preferences::entityGuideCompletedKey));
    EXPECT_FALSE(reopened.boolValue(Preferences::completedFirstCaptureKey));
    EXPECT_EQ(reopened.textValue(Preferences::dismissedUpdatePromptVersionKey), "2.1");
    EXPECT_EQ(reopened.textValue("tessivo.absent"), std::nullopt);
}

TEST_F(StoreTest, CameraPhotoSetsFirstCaptureButLibraryPhotoDoesNot) {
    // The second argument marks a camera capture. Only a capture writes completedFirstCapture, and
    // writing it does not move the running store off the developing stage.
    store->acceptPhoto(gradientPhoto(64, 48), false);
    EXPECT_FALSE(preferences->boolValue(Preferences::completedFirstCaptureKey));
    store->acceptPhoto(gradientPhoto(64, 48), true);
    EXPECT_TRUE(preferences->boolValue(Preferences::completedFirstCaptureKey));
    // The running app stays where it is.
    EXPECT_EQ(store->stage(), AppStage::developing);
}

// The preview source is still null right after acceptPhoto because it is prepared on a worker
// thread and arrives later. From 2600x1300 the preview is 1300x650 and the transition 1000x500.
// The mono filter chosen beforehand is applied to the transition, so red, green and blue agree
// within 2.
TEST_F(StoreTest, AcceptPhotoPreparesPreviewAndTransitionOffTheMainThread) {
    const QImage photo = gradientPhoto(2600, 1300);
    store->selectFilter(PhotoFilter::mono);
    store->acceptPhoto(photo, true);
    EXPECT_EQ(store->stage(), AppStage::developing);
    EXPECT_TRUE(store->previewSourceImage().isNull());
    ASSERT_TRUE(waitUntil([&] { return !store->previewSourceImage().isNull(); }));
    EXPECT_EQ(store->previewSourceImage().size(), QSize(1300, 650));
    EXPECT_EQ(store->transitionImage().size(), QSize(1000, 500));
    // The transition image went through the mono filter: a neutral grey.
    const QColor c = store->transitionImage().pixelColor(10, 250);
    EXPECT_NEAR(c.red(), c.green(), 2);
    EXPECT_NEAR(c.green(), c.blue(), 2);
    EXPECT_TRUE(store->isEditorReady());
    EXPECT_EQ(store->selectedFilter(), PhotoFilter::mono);
}

// The second photo supersedes the first. The extra 300 ms lets the first, larger job finish, and
// its result is dropped so the size stays 400x200. resetToCamera drops a pending result the same
// way.
TEST_F(StoreTest, StaleDevelopingPreparationIsDropped) {
    store->acceptPhoto(gradientPhoto(3000, 2000), true);
    const QImage second = gradientPhoto(400, 200);
    store->acceptPhoto(second, true);
    ASSERT_TRUE(waitUntil([&] { return !store->previewSourceImage().isNull(); }));
    tessivo::test::spin(300ms);
    EXPECT_EQ(store->previewSourceImage().size(), QSize(400, 200));

    store->acceptPhoto(gradientPhoto(3000, 2000), true);
    store->resetToCamera();
    tessivo::test::spin(500ms);
    EXPECT_TRUE(store->previewSourceImage().isNull());
    EXPECT_EQ(store->stage(), AppStage::camera);
}

// Accepting a photo resets the document to its defaults (solid stroke of width 0.32 hidden, dash
// region stroke, entity tool, shape2) and empties history. Flash mode, filter and saved photos are
// camera choices and are kept.
TEST_F(StoreTest, AcceptPhotoResetsTheDocumentButKeepsCameraChoices) {
    store->setFlashMode(FlashMode::on);
    store->selectFilter(PhotoFilter::fade);
    StoreTestAccess::setSavedPhotos(*store, {gradientPhoto(8, 8)});
    EditorSnapshot s;
    s.colorRegions = {ColorRegion{}};
    s.stickers = {PhotoSticker{}};
    s.selectedFrameStyle = PhotoFrameStyle::frame3;
    s.photoAdjustments.exposure = 1;
    s.showStroke = true;
    s.strokeStyle = EditorStrokeStyle::heart;
    s.nubraStyle = NubraStyle::style2;
    s.caption.content = "hello";
    s.regionStrokeStyle = EditorStrokeStyle::solid;
    store->restoreSnapshot(s);
    store->pushSnapshot();
    store->acceptPhoto(gradientPhoto(64, 48), false);

    EXPECT_TRUE(store->colorRegions().isEmpty());
    EXPECT_TRUE(store->stickers().isEmpty());
    EXPECT_EQ(store->selectedFrameStyle(), PhotoFrameStyle::none);
    EXPECT_TRUE(store->photoAdjustments().isNeutral());
    EXPECT_FALSE(store->showStroke());
    EXPECT_EQ(store->strokeStyle(), EditorStrokeStyle::solid);
    EXPECT_DOUBLE_EQ(store->strokeWidth(), 0.32);
    EXPECT_EQ(store->nubraStyle(), NubraStyle::none);
    EXPECT_EQ(store->textOverlay(), TextOverlay{});
    EXPECT_EQ(store->regionStrokeStyle(), EditorStrokeStyle::dash);
    EXPECT_EQ(store->editorTool(), EditorTool::entity);
    EXPECT_EQ(store->selectedShape(), SelectiveShape::shape2);
    EXPECT_FALSE(store->canUndo());
    EXPECT_FALSE(store->canRedo());
    EXPECT_EQ(store->flashMode(), FlashMode::on);
    EXPECT_EQ(store->selectedFilter(), PhotoFilter::fade);
    EXPECT_EQ(store->savedPhotoCount(), 1);
}

// Without a capture in flight, beginDeveloping returns nullopt and leaves the stage alone. After
// beginCapture it returns that capture's token, moves to developing and sets a transition image.
TEST_F(StoreTest, BeginDevelopingNeedsACaptureInFlight) {
    StoreTestAccess::setStage(*store, AppStage::camera);
    EXPECT_EQ(store->beginDeveloping(QImage()), std::nullopt);
    EXPECT_EQ(store->stage(), AppStage::camera);

    const QUuid token = store->beginCapture(true);
    EXPECT_TRUE(store->isCaptureProcessing());
    const auto developing = store->beginDeveloping(gradientPhoto(10, 10));
    ASSERT_TRUE(developing);
    EXPECT_EQ(*developing, token);
    EXPECT_EQ(store->stage(), AppStage::developing);
    EXPECT_FALSE(store->transitionImage().isNull());
}

// A library photo clears any transition image. During a capture begun with false, the shown image
// stays, even after developing finishes.
TEST_F(StoreTest, TransitionImageKeptDuringCaptureClearedForLibraryPhoto) {
    StoreTestAccess::setStage(*store, AppStage::camera);
    StoreTestAccess::setTransitionImage(*store, gradientPhoto(10, 10));
    store->acceptPhoto(gradientPhoto(20, 20), false);
    EXPECT_TRUE(store->transitionImage().isNull());

    StoreTestAccess::setStage(*store, AppStage::camera);
    const QImage shown = gradientPhoto(30, 30);
    store->beginCaptureAndDevelop(shown, false);
    store->acceptPhoto(gradientPhoto(40, 40), true);
    EXPECT_EQ(store->transitionImage().cacheKey(), shown.cacheKey());
    // Not waiting for the captured photo: the developed transition does not replace it.
    ASSERT_TRUE(waitUntil([&] { return !store->previewSourceImage().isNull(); }));
    EXPECT_EQ(store->transitionImage().cacheKey(), shown.cacheKey());
}

TEST_F(StoreTest, PlaceholderTransitionIsReplacedByTheCapturedPhoto) {
    StoreTestAccess::setStage(*store, AppStage::camera);
    const QImage placeholder = gradientPhoto(10, 10);
    store->beginCaptureAndDevelop(placeholder, true);
    store->acceptPhoto(gradientPhoto(400, 300), true);
    ASSERT_TRUE(waitUntil([&] { return !store->previewSourceImage().isNull(); }));
    EXPECT_EQ(store->transitionImage().size(), QSize(400, 300));
}

// A failure carrying a superseded token is ignored. Only the latest token ends processing, keeps
// the camera stage and shows the failure toast.
TEST_F(StoreTest, CaptureFailureHonoursTheToken) {
    StoreTestAccess::setStage(*store, AppStage::camera);
    const QUuid first = store->beginCapture(false);
    const QUuid second = store->beginCapture(false);
    store->captureFailed(first);
    EXPECT_TRUE(store->isCaptureProcessing());
    store->captureFailed(second);
    EXPECT_FALSE(store->isCaptureProcessing());
    EXPECT_EQ(store->stage(), AppStage::camera);
    EXPECT_TRUE(store->toastVisible());
    EXPECT_EQ(store->toastMessageKey(), "camera.capture.failed");
}

// A time-out while developing changes nothing. On the camera stage it ends processing and shows
// the same toast.
TEST_F(StoreTest, CaptureTimeOutActsOnlyOnTheCameraStage) {
    StoreTestAccess::setStage(*store, AppStage::camera);
    store->beginCaptureAndDevelop(gradientPhoto(4, 4), true);
    store->captureTimedOut();
    EXPECT_EQ(store->stage(), AppStage::developing);
    EXPECT_TRUE(store->isCaptureProcessing());
    StoreTestAccess::setStage(*store, AppStage::camera);
    store->captureTimedOut();
    EXPECT_FALSE(store->isCaptureProcessing());
    EXPECT_EQ(store->toastMessageKey(), "camera.capture.failed");
}

// "b" appears at 900 ms and is gone by 1550 ms. The first toast's timer still fires and hides it,
// because a later showToast does not cancel an earlier timer.
TEST_F(StoreTest, ToastTimersAreNotCancelledByLaterToasts) {
    store->showToast("a");
    tessivo::test::spin(900ms);
    store->showToast("b");
    EXPECT_EQ(store->toastMessageKey(), "b");
    tessivo::test::spin(650ms);
    // The first toast's timer hid the second one.
    EXPECT_FALSE(store->toastVisible());
}

// A toast stays long enough to read its text (here the untranslated key is the text): a few words
// 1.4 s, longer texts longer, never past 5 s.
TEST_F(StoreTest, ToastsStayLongerForLongerTexts) {
    struct Case {
        QString text;
        int ms;
    };
    // Five and 20 characters both get the base time, 50 characters get the base plus 30
    // characters' worth (the count past 20), and 400 characters are capped at the longest time.
    const Case cases[] = {
        {"Saved", TessivoStore::toastDurationMs},
        {QString(20, 'a'), TessivoStore::toastDurationMs},
        {QString(50, 'a'), TessivoStore::toastDurationMs + 30 * TessivoStore::toastMsPerCharacter},
        {QString(400, 'a'), TessivoStore::toastLongestMs},
    };
    for (const Case& c : cases) EXPECT_EQ(TessivoStore::toastDurationFor(c.text), c.ms) << c.text.size();
}

// Going back to the camera keeps regions, stickers, the filter and the source image. It clears the
// nubra style, the caption, history and the preview source.
TEST_F(StoreTest, ResetToCameraKeepsRegionsStickersAndFilter) {
    store->selectFilter(PhotoFilter::comic);
    store->acceptPhoto(gradientPhoto(64, 48), true);
    EditorSnapshot s;
    s.colorRegions = {ColorRegion{}};
    s.stickers = {PhotoSticker{}};
    s.nubraStyle = NubraStyle::style1;
    s.caption.content = "caption";
    store->restoreSnapshot(s);
    store->pushSnapshot();
    store->resetToCamera();
    EXPECT_EQ(store->stage(), AppStage::camera);
    EXPECT_EQ(store->colorRegions().size(), 1);
    EXPECT_EQ(store->stickers().size(), 1);
    EXPECT_EQ(store->selectedFilter(), PhotoFilter::comic);
    EXPECT_EQ(store->nubraStyle(), NubraStyle::none);
    EXPECT_TRUE(store->textOverlay().content.isEmpty());
    EXPECT_FALSE(store->canUndo());
    EXPECT_FALSE(store->sourceImage().isNull());
    EXPECT_TRUE(store->previewSourceImage().isNull());
}

TEST_F(StoreTest, SelectingTheSameFilterTwiceChangesOnce) {
    // The spy counts emissions, and selecting the filter that is already chosen emits nothing.
    QSignalSpy spy(store.get(), &TessivoStore::selectedFilterChanged);
    store->selectFilter(PhotoFilter::tonal);
    store->selectFilter(PhotoFilter::tonal);
    EXPECT_EQ(spy.count(), 1);
}

// Before any photo is ready, openEditor stays at launch. Once the editor is ready it enters the
// editor and records the entity guide as completed.
TEST_F(StoreTest, OpenEditorNeedsBothImages) {
    store->openEditor();
    EXPECT_EQ(store->stage(), AppStage::launch);
    store->acceptPhoto(gradientPhoto(64, 48), true);
    ASSERT_TRUE(waitUntil([&] { return store->isEditorReady(); }));
    store->openEditor();
    EXPECT_EQ(store->stage(), AppStage::editor);
    EXPECT_TRUE(store->hasCompletedEntityGuide());
    EXPECT_TRUE(preferences->boolValue(Preferences::entityGuideCompletedKey));
}

TEST_F(StoreTest, EnsureTransitionImageOnlyWhileDevelopingWithoutOne) {
    // At launch no image is made; only the developing stage without an image creates one.
    store->ensureTransitionImage();
    EXPECT_TRUE(store->transitionImage().isNull());
    StoreTestAccess::setStage(*store, AppStage::developing);
    store->ensureTransitionImage();
    EXPECT_FALSE(store->transitionImage().isNull());
}

TEST_F(StoreTest, OpenSettingsEndsCaptureAndClosesTray) {
    // Opening settings ends the capture and closes the filter tray. setStage can then return to
    // the camera.
    StoreTestAccess::setStage(*store, AppStage::camera);
    store->beginCapture(false);
    store->setShowFilterTray(true);
    store->openSettings();
    EXPECT_EQ(store->stage(), AppStage::settings);
    EXPECT_FALSE(store->isCaptureProcessing());
    EXPECT_FALSE(store->showFilterTray());
    store->setStage(AppStage::camera);
    EXPECT_EQ(store->stage(), AppStage::camera);
}

// A store that goes while its photo is still being developed on a worker thread: the worker's
// result finds it gone and is dropped. The store is destroyed at different moments of the
// worker's run; under AddressSanitizer any touch of the gone store is reported here.
TEST_F(StoreTest, GoesWhileItsPhotoIsDeveloping) {
    // Photo sizes from 96 to 128 wide and sleeps from 0 to 1050 µs vary the point in the worker's
    // run at which makeStore replaces the store.
    for (int i = 0; i < 40; ++i) {
        store->acceptPhoto(gradientPhoto(96 + 8 * (i % 5), 64), false);
        QThread::usleep(unsigned(i % 8) * 150);
        makeStore();
    }
    // Waiting for the pool lets every worker end, and sending posted events delivers their queued
    // results. None of them may reach a replaced store, and the last store stays untouched.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(store->stage(), AppStage::launch);
    EXPECT_FALSE(store->isEditorReady());
}
