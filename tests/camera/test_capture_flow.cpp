// SPDX-License-Identifier: GPL-3.0-or-later
// The camera screen's capture rules, the root view's hand-over and the developing timeline over a
// real store and the file camera, with time moved by hand: captures that develop at once or wait,
// the 4, 8 and 30 s watchdogs, the 8 s wait for a camera that is not ready, the front camera's
// screen flash, the developing deadline, and a capture that reaches the editor with its photo.
#include "app/store_fixture.h"
#include "camera/camera_hand_over.h"
#include "camera/capture_sequence.h"
#include "camera/developing_timeline.h"
#include "camera_rig.h"

#include <gtest/gtest.h>

using namespace tessivo;
using namespace tessivo::test;

namespace {

class CaptureFlowTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        StoreTestAccess::setStage(*store, AppStage::camera);
    }
    void make() {
        camera = std::make_unique<CameraController>(rig.factory(), rig.clock);
        sequence = std::make_unique<CaptureSequence>(store.get(), camera.get());
        handOver = std::make_unique<CameraHandOver>(store.get(), camera.get());
        timeline = std::make_unique<DevelopingTimeline>();
        timeline->setStore(store.get());
        timeline->setCamera(camera.get());
        // The developing screen appears and disappears with its stage.
        QObject::connect(store.get(), &TessivoStore::stageChanged, timeline.get(), [this] {
            if (store->stage() == AppStage::developing)
                timeline->appeared();
            else
                timeline->disappeared();
        });
    }
    void startCamera() {
        make();
        sequence->screenAppeared(false);
        advance(100);
        ASSERT_TRUE(camera->isReady());
        ASSERT_TRUE(camera->isCaptureReady());
    }
    void advance(qint64 ms, qint64 step = 33) { rig.advance(camera->captureService(), ms, step); }
    // Waits for the store's developing preparation, which runs on the shared thread pool.
    void waitForPreparation() {
        ASSERT_TRUE(waitUntil([this] { return !store->previewSourceImage().isNull(); }));
    }
    void useFrontCamera() {
        camera->setIsSwitchingCamera(true);
        camera->switchCamera();
        advance(900);
        ASSERT_TRUE(camera->isFrontCamera());
        ASSERT_FALSE(camera->isSwitchingCamera());
    }
    bool failureToastShown() const {
        return store->toastVisible() && store->toastMessageKey() == CaptureSequence::failureToastKey;
    }

    CameraRig rig;
    std::unique_ptr<CameraController> camera;
    std::unique_ptr<CaptureSequence> sequence;
    std::unique_ptr<CameraHandOver> handOver;
    std::unique_ptr<DevelopingTimeline> timeline;
};

TEST_F(CaptureFlowTest, CaptureThroughTheFileCameraReachesTheEditorWithThePhoto) {
    startCamera();
    store->setFlashMode(FlashMode::off);
    sequence->capturePressed();
    // Back camera, flash off: developing at once with the preview snapshot.
    EXPECT_EQ(store->stage(), AppStage::developing);
    EXPECT_FALSE(store->transitionImage().isNull());
    advance(0);
    EXPECT_EQ(rig.control->record().lastCaptureFlash, DeviceFlashMode::off);
    EXPECT_EQ(store->sourceImage().size(), QSize(1600, 1200));
    EXPECT_TRUE(preferences->boolValue(Preferences::completedFirstCaptureKey));
    waitForPreparation();
    advance(2000);
    EXPECT_EQ(store->stage(), AppStage::developing);  // no earlier than 2.12 s
    advance(200);
    EXPECT_EQ(store->stage(), AppStage::editor);
    EXPECT_EQ(store->sourceImage().size(), QSize(1600, 1200));
    EXPECT_EQ(store->sourceImage().pixel(800, 600), rig.options.image.convertToFormat(QImage::Format_RGB32).pixel(800, 600));
}

TEST_F(CaptureFlowTest, WatchdogsEndACaptureWhosePhotoNeverComes) {
    struct Case {
        bool front;
        FlashMode flash;
        AppStage stageAtOnce;
        qint64 watchdogMs;
    };
    const Case cases[] = {
        {false, FlashMode::off, AppStage::developing, 4000},
        {false, FlashMode::automatic, AppStage::camera, 30000},
        {false, FlashMode::on, AppStage::camera, 30000},
        {true, FlashMode::automatic, AppStage::developing, 8000},
        {true, FlashMode::off, AppStage::developing, 8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("front %1 flash %2").arg(c.front).arg(int(c.flash)).toStdString());
        rig = CameraRig();
        rig.options.cameraCount = 2;
        rig.options.hasFlash = true;
        makeStore();
        StoreTestAccess::setStage(*store, AppStage::camera);
        startCamera();
        if (c.front) useFrontCamera();
        store->setFlashMode(c.flash);
        rig.control->silentCaptures = true;
        sequence->capturePressed();
        EXPECT_EQ(store->stage(), c.stageAtOnce);
        EXPECT_TRUE(store->isCaptureProcessing());
        advance(c.watchdogMs - 100, 100);
        EXPECT_TRUE(store->isCaptureProcessing());
        EXPECT_FALSE(failureToastShown());
        advance(200, 100);
        EXPECT_FALSE(store->isCaptureProcessing());
        EXPECT_EQ(store->stage(), AppStage::camera);
        EXPECT_TRUE(failureToastShown());
    }
}

TEST_F(CaptureFlowTest, ShutterMomentShowsDevelopingWhenTheFlashCaptureWaits) {
    startCamera();
    store->setFlashMode(FlashMode::automatic);
    sequence->capturePressed();
    EXPECT_EQ(store->stage(), AppStage::camera);
    advance(0);
    // The file camera reports the shutter moment, then the photo: developing, then accepted.
    EXPECT_EQ(store->stage(), AppStage::developing);
    EXPECT_EQ(store->sourceImage().size(), QSize(1600, 1200));
    EXPECT_FALSE(store->isCaptureProcessing());
}

TEST_F(CaptureFlowTest, FailedCaptureReturnsToTheCameraWithTheLivePreviewRunning) {
    startCamera();
    store->setFlashMode(FlashMode::automatic);
    rig.control->failCaptures = true;
    QSignalSpy snapshots(camera.get(), &CameraController::previewSnapshotChanged);
    sequence->capturePressed();
    advance(0);
    EXPECT_EQ(store->stage(), AppStage::camera);
    EXPECT_FALSE(store->isCaptureProcessing());
    EXPECT_TRUE(failureToastShown());
    // Preview processing is on again without the screen reappearing.
    snapshots.clear();
    advance(400);
    EXPECT_GE(snapshots.count(), 2);
}

TEST_F(CaptureFlowTest, PressWhileTheCameraStartsCapturesOnceItIsReady) {
    make();
    store->setFlashMode(FlashMode::off);
    sequence->capturePressed();  // not started yet: the press starts it and waits
    EXPECT_TRUE(sequence->capturesWhenCameraReady());
    EXPECT_EQ(store->stage(), AppStage::camera);
    advance(100);
    EXPECT_FALSE(sequence->capturesWhenCameraReady());
    EXPECT_EQ(rig.control->record().captures, 1);
    EXPECT_EQ(store->stage(), AppStage::developing);
}

TEST_F(CaptureFlowTest, WaitForReadinessGivesUpAfterEightSecondsAndALaterReadinessDoesNotCapture) {
    rig.control->neverReady = true;
    make();
    sequence->capturePressed();
    advance(4000, 100);
    sequence->capturePressed();  // a second press does not restart the expiry
    advance(3800, 100);
    EXPECT_TRUE(sequence->capturesWhenCameraReady());
    advance(300, 100);
    EXPECT_FALSE(sequence->capturesWhenCameraReady());
    EXPECT_TRUE(failureToastShown());
    rig.control->neverReady = false;
    advance(300);
    EXPECT_TRUE(camera->isCaptureReady());
    EXPECT_EQ(rig.control->record().captures, 0);
    EXPECT_EQ(store->stage(), AppStage::camera);
}

TEST_F(CaptureFlowTest, UnavailableCameraEndsTheWaitWithTheToast) {
    rig.control->noDevice = true;
    make();
    sequence->capturePressed();
    advance(100);
    EXPECT_TRUE(camera->isUnavailable());
    EXPECT_FALSE(sequence->capturesWhenCameraReady());
    // Not "try again": there is no camera to try with.
    EXPECT_TRUE(store->toastVisible());
    EXPECT_EQ(store->toastMessageKey(), CaptureSequence::noCameraToastKey);
}

TEST_F(CaptureFlowTest, FrontCameraWithFlashOnUsesTheScreenFlashThatEndsEvenWhenTheStageChanges) {
    rig.options.cameraCount = 2;
    startCamera();
    useFrontCamera();
    store->setFlashMode(FlashMode::on);
    rig.control->silentCaptures = true;
    sequence->capturePressed();
    EXPECT_TRUE(sequence->isPreparingScreenFlash());
    EXPECT_DOUBLE_EQ(store->screenFlashOpacity(), 1.0);
    sequence->capturePressed();  // ignored during the flash
    advance(100, 50);
    EXPECT_EQ(rig.control->record().captures, 0);
    advance(40, 20);
    EXPECT_EQ(rig.control->record().captures, 1);
    EXPECT_EQ(rig.control->record().lastCaptureFlash, DeviceFlashMode::off);  // the front camera has no flash
    EXPECT_TRUE(store->isCaptureProcessing());
    StoreTestAccess::setStage(*store, AppStage::settings);  // the camera screen is gone
    advance(300, 20);
    EXPECT_FALSE(sequence->isPreparingScreenFlash());
    EXPECT_DOUBLE_EQ(store->screenFlashOpacity(), 0.0);
}

TEST_F(CaptureFlowTest, DevelopingWithNothingOnItsWayGivesUpAtTheDeadline) {
    make();
    StoreTestAccess::setStage(*store, AppStage::developing);
    advance(500, 50);
    EXPECT_TRUE(store->transitionImage().isNull());
    EXPECT_FALSE(timeline->hasStartedPrint());
    advance(100, 50);
    EXPECT_FALSE(store->transitionImage().isNull());  // the fallback, at 0.55 s
    EXPECT_TRUE(timeline->hasStartedPrint());
    advance(3900, 50);  // 4.5 s: the deadline is 0.55 + 4.0 s
    EXPECT_EQ(store->stage(), AppStage::developing);
    advance(200, 50);
    EXPECT_EQ(store->stage(), AppStage::camera);
    EXPECT_TRUE(failureToastShown());
}

TEST_F(CaptureFlowTest, DevelopingWaitsForAPhotoThatArrivesBeforeTheCapturesOwnWatchdog) {
    rig.options.cameraCount = 2;
    startCamera();
    useFrontCamera();
    store->setFlashMode(FlashMode::automatic);
    rig.control->silentCaptures = true;
    sequence->capturePressed();  // front camera: developing at once, 8 s watchdog
    ASSERT_EQ(store->stage(), AppStage::developing);
    advance(6000, 100);  // past the developing deadline (4.46 s)
    EXPECT_EQ(store->stage(), AppStage::developing);
    EXPECT_FALSE(failureToastShown());
    // The photo comes at 6 s (as the camera would deliver it) and is developed, not thrown away.
    store->acceptPhoto(rig.options.image, true);
    waitForPreparation();
    advance(200, 40);
    EXPECT_EQ(store->stage(), AppStage::editor);
    EXPECT_FALSE(failureToastShown());
}

TEST_F(CaptureFlowTest, DevelopingRunThatEndsLeavesNoStepBehind) {
    make();
    StoreTestAccess::setStage(*store, AppStage::developing);
    advance(300, 50);
    StoreTestAccess::setStage(*store, AppStage::camera);
    advance(5000, 100);
    EXPECT_TRUE(store->transitionImage().isNull());  // the 0.55 s step did nothing
    EXPECT_FALSE(failureToastShown());
}

}  // namespace
