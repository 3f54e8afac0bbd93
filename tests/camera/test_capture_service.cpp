// SPDX-License-Identifier: GPL-3.0-or-later
// The capture service through the file camera and a manual clock: still size, zoom mapping and
// reporting, captures with their deadlines and flash rules, previews and snapshots, the camera
// switch, and a camera that cannot be used.
#include "camera_rig.h"

#include <gtest/gtest.h>

using namespace tessivo;
using namespace tessivo::test;

namespace {

// Each test builds one CameraCaptureService over the rig's file camera and manual clock, with a
// ServiceLog that records every callback by name so the tests can count the reports, read their
// values and compare their order.
class CaptureServiceTest : public ::testing::Test {
protected:
    // Replaces any earlier service, so tests that loop over cases start each case with a fresh
    // service. The log takes the rig's clock so that each entry's atMs is a time on the same clock
    // the tests advance.
    void make() {
        log.clock = rig.clock;
        service = std::make_unique<CameraCaptureService>(rig.factory(), rig.clock);
        service->setCallbacks(log.callbacks());
    }
    // The zero-length advance runs the start work that is waiting on the manual clock, so that
    // readiness, position and capture readiness have already been reported when a test reads the
    // log.
    void startCamera() {
        make();
        service->configureAndStart();
        rig.advance(*service, 0);
    }
    // By default time moves in 33 ms steps, so the file camera produces a frame at each step and
    // the frame-driven work, such as live frames, snapshots and the end of a switch, happens
    // between the steps.
    void advance(qint64 ms, qint64 step = 33) { rig.advance(*service, ms, step); }

    CameraRig rig;
    ServiceLog log;
    std::unique_ptr<CameraCaptureService> service;
};

// Traced by case: 4032×3024 is chosen over 8064×6048; if every offer is too large the smallest is
// taken (8064×6048 over 9000×7000); of two equal areas (1920×1080 and 1080×1920, both 2,073,600
// pixels) the first offered wins; an empty list gives no size.
TEST(StillSize, LargestUpToTwelveMegapixelsElseTheSmallest) {
    struct Case {
        QList<QSize> offered;
        std::optional<QSize> chosen;
    };
    const Case cases[] = {
        {{{4032, 3024}, {8064, 6048}}, QSize(4032, 3024)},
        {{{8064, 6048}}, QSize(8064, 6048)},
        {{{8064, 6048}, {9000, 7000}}, QSize(8064, 6048)},
        {{{1920, 1080}, {1080, 1920}, {640, 480}}, QSize(1920, 1080)},  // first of equal areas
        {{}, std::nullopt},
    };
    // The streamed count of offered sizes shows which case failed.
    for (const Case& c : cases) EXPECT_EQ(CameraCaptureService::chooseStillSize(c.offered), c.chosen) << c.offered.size();
}

TEST_F(CaptureServiceTest, ConfiguresTheChosenStillSizeAndReportsReadiness) {
    // The offers are listed largest first, so choosing 4032×3024 shows that the choice goes by
    // area and not by position in the list.
    rig.options.photoResolutions = {{8064, 6048}, {4032, 3024}};
    startCamera();
    EXPECT_EQ(rig.control->record().photoResolution, QSize(4032, 3024));
    EXPECT_EQ(log.count("ready"), 1);
    EXPECT_EQ(log.of("captureReady").last().value, 1);
    EXPECT_EQ(log.of("position").last().value, 0);
}

// The first half shows that a missing device is not remembered: once noDevice is cleared, a second
// configureAndStart on the same service reports ready. The second half uses its own rig, log and
// service so that its unavailable report cannot be mixed up with the first.
TEST_F(CaptureServiceTest, NoDeviceOrAnUnreadableSourceIsUnavailableAndRetriedOnTheNextStart) {
    rig.control->noDevice = true;
    startCamera();
    EXPECT_EQ(log.count("unavailable"), 1);
    EXPECT_EQ(log.count("ready"), 0);
    rig.control->noDevice = false;
    service->configureAndStart();
    advance(0);
    EXPECT_EQ(log.count("ready"), 1);

    CameraRig broken;
    // A null image and a path that does not exist leave the file camera nothing to read, which is
    // expected to count as unavailable just like a missing device.
    broken.options.image = QImage();
    broken.options.path = QStringLiteral("/nonexistent/photo.jpg");
    ServiceLog brokenLog;
    brokenLog.clock = broken.clock;
    CameraCaptureService brokenService(broken.factory(), broken.clock);
    brokenService.setCallbacks(brokenLog.callbacks());
    brokenService.configureAndStart();
    broken.advance(brokenService, 0);
    EXPECT_EQ(brokenLog.count("unavailable"), 1);
}

// With switch-over factors {2, 6} the display base is 2, so display 1× is device zoom 2 and
// display 0.5× is device zoom 1. Without switch-overs the base is 1. For example, a request of 9
// with a maximum of 16 sets device zoom 8, its cap, and reports 8 / 2 = 4. On a device with no
// zoom of its own, everything up to 4× is done digitally.
TEST_F(CaptureServiceTest, DisplayZoomFollowsTheDisplayBase) {
    struct Case {
        QList<double> switchOver;
        double maximum;
        double requested;
        double deviceZoom;
        double reported;
    };
    const Case cases[] = {
        {{2, 6}, 16, 1.0, 2.0, 1.0},   // display 1× is the wide lens at device zoom 2
        {{2, 6}, 16, 0.5, 1.0, 0.5},
        {{2, 6}, 16, 0.2, 1.0, 0.5},   // below the ultra-wide: clamped
        {{2, 6}, 16, 9.0, 8.0, 4.0},   // device zoom at most 8
        {{}, 4, 2.5, 2.5, 2.5},        // a desktop camera: base 1
        {{}, 1, 3.0, 1.0, 3.0},        // no zoom of its own: all of it digital
        {{}, 1, 9.0, 1.0, 4.0},        // digital up to 4
        {{}, 1, 0.5, 1.0, 1.0},        // never below the whole frame
        {{}, 2, 3.0, 2.0, 3.0},        // the device's 2, then 1.5 digital
        {{2, 6}, 4, 3.0, 4.0, 2.0},    // display 2 is 4 in all, the device's own
    };
    for (const Case& c : cases) {
        rig.options.switchOverZoomFactors = c.switchOver;
        rig.options.maximumZoom = c.maximum;
        log.clear();
        // startCamera rebuilds the service with this case's options, and the log is cleared first,
        // so last() reads only this case's reports.
        startCamera();
        service->setZoom(c.requested);
        advance(0);
        EXPECT_DOUBLE_EQ(rig.control->record().zoom, c.deviceZoom) << c.requested;
        EXPECT_DOUBLE_EQ(log.of("zoom").last().value, c.reported) << c.requested;
    }
}

TEST_F(CaptureServiceTest, PinchReportsAtMostThirtyTimesASecondAndAlwaysTheFinalValue) {
    rig.options.maximumZoom = 8;
    startCamera();
    log.clear();
    // During the gesture the value is a scale. Sixty updates with a final scale of 1 + 3·60/60 = 4
    // take the zoom from 1× to 4×.
    service->beginZoomGesture();
    // 60 updates a second for one second, zooming from 1× to 4×.
    for (int i = 1; i <= 60; ++i) {
        service->changeZoomGesture(1.0 + 3.0 * i / 60);
        // The steps go 17, 17, 16, so every three updates take 50 ms and all sixty take exactly
        // 1000 ms. The 30 and 15 bounds therefore mean at most one report per 33 ms.
        advance(i % 3 == 0 ? 16 : 17, 17);
    }
    EXPECT_LE(log.count("zoom"), 30);
    EXPECT_GE(log.count("zoom"), 15);
    service->endZoomGesture();
    advance(0);
    // Some updates can be skipped during the gesture, but ending it must report the last value,
    // 4.0.
    EXPECT_DOUBLE_EQ(log.of("zoom").last().value, 4.0);
    // Broken pinch scales are ignored.
    service->beginZoomGesture();
    // NaN, zero, negative and infinite scales are each ignored, so the device zoom keeps the 4.0
    // left by the previous gesture.
    for (double scale : {std::nan(""), 0.0, -2.0, std::numeric_limits<double>::infinity()}) service->changeZoomGesture(scale);
    advance(100);
    EXPECT_DOUBLE_EQ(rig.control->record().zoom, 4.0);
}

// The picture a gesture leaves at an end of the range turns back at once: the gesture goes on from
// the end, not from where the fingers or the wheel would have taken it.
TEST_F(CaptureServiceTest, GesturePastTheEndOfTheRangeTurnsBackAtOnce) {
    startCamera();  // the file camera has no zoom of its own: 1× to 4×, digital
    service->beginZoomGesture();
    // Traced: scale 10 would ask for 10× but stops at 4×, and that point becomes the new
    // reference. Scale 9 then gives 4 × 9/10 = 3.6. In the next gesture, starting from 3.6, scale
    // 0.1 stops at 1× and becomes the reference, so scale 0.2 gives 1 × 0.2/0.1 = 2.0.
    service->changeZoomGesture(10.0);
    service->changeZoomGesture(9.0);
    service->endZoomGesture();
    advance(0);
    EXPECT_NEAR(log.of("zoom").last().value, 4.0 * 0.9, 1e-9);
    service->beginZoomGesture();
    service->changeZoomGesture(0.1);
    service->changeZoomGesture(0.2);
    service->endZoomGesture();
    advance(0);
    EXPECT_NEAR(log.of("zoom").last().value, 2.0, 1e-9);
}

// A zoom beyond the device's own is a cut of the frame's centre, the same in the live picture,
// the snapshots and the photo, so the photo keeps what the viewport showed.
TEST_F(CaptureServiceTest, DigitalZoomShowsAndCapturesTheCentreOfTheFrame) {
    // Converting to RGB32 allows the expected crops to be compared pixel for pixel with the
    // delivered images, which are converted the same way.
    const QImage source = rig.options.image.convertToFormat(QImage::Format_RGB32);  // 1600 × 1200
    struct Case {
        double maximum;  // the device's own zoom
        double zoom;
        QRect kept;      // of the source
    };
    // Each kept rectangle is the centre of the frame at size/zoom. Traced for 3×: 1600/3 ≈ 533 and
    // 1200/3 = 400, with x = (1600 − 533)/2 ≈ 533. In the last case the device does 2 and the
    // digital cut is 1.5: 1600/1.5 ≈ 1067, 1200/1.5 = 800, x ≈ 266, y = 200.
    const Case cases[] = {
        {1, 2.0, QRect(400, 300, 800, 600)},
        {1, 4.0, QRect(600, 450, 400, 300)},
        {1, 3.0, QRect(533, 400, 533, 400)},
        {2, 3.0, QRect(266, 200, 1067, 800)},  // 2 of its own (the file camera's frames do not change), 1.5 cut
    };
    for (const Case& c : cases) {
        rig.options.maximumZoom = c.maximum;
        log.clear();
        startCamera();
        service->setFilter(PhotoFilter::none);
        service->setZoom(c.zoom);
        // 400 ms covers several frames and at least one snapshot interval, so both a live frame
        // and a snapshot exist at the new zoom.
        advance(400);
        const QImage expected = source.copy(c.kept);
        ASSERT_GT(log.count("live"), 0) << c.zoom;
        EXPECT_EQ(log.of("live").last().image.convertToFormat(QImage::Format_RGB32), expected) << c.zoom;
        const QImage snapshot = log.of("snapshot").last().image;
        // The snapshot is expected to keep the frame's 4:3 shape, because the cut is the same
        // shape as the frame.
        EXPECT_NEAR(double(snapshot.width()) / snapshot.height(), 4.0 / 3, 0.01) << c.zoom;

        // The zoom set right after the shutter is applied before the photo is delivered by the
        // advance below. The photo must still equal the crop, which shows that the zoom in force
        // at capturePhoto is the one used.
        service->capturePhoto(QUuid::createUuid(), DeviceFlashMode::off);
        // A zoom change after the shutter does not change the photo taken.
        service->setZoom(1.0);
        advance(0);
        ASSERT_EQ(log.count("photo"), 1) << c.zoom;
        EXPECT_EQ(log.of("photo").first().image.convertToFormat(QImage::Format_RGB32), expected) << c.zoom;
    }
    // A camera switch starts the other camera at 1×: its frames whole.
    rig.options.maximumZoom = 1;
    // A second camera is added so that switchCamera has somewhere to go.
    rig.options.cameraCount = 2;
    startCamera();
    service->setFilter(PhotoFilter::none);
    service->setZoom(3.0);
    advance(100);
    service->switchCamera();
    advance(1000);
    EXPECT_DOUBLE_EQ(log.of("zoom").last().value, 1.0);
    // With the zoom back at 1× the whole 1600×1200 frame is shown, scaled to the same 1440×1080
    // that unzoomed live frames have in the filter-none test.
    EXPECT_EQ(log.of("live").last().image.size(), QSize(1440, 1080));
}

TEST_F(CaptureServiceTest, FocusPointIsClampedIntoTheSensorAndSkippedWhenUnsupported) {
    rig.options.pointOfInterest = true;
    startCamera();
    // Both coordinates are outside 0…1, and each is clamped to the nearer edge.
    service->focus(1.4, -0.2);
    advance(0);
    EXPECT_EQ(rig.control->record().pointOfInterest, QPointF(1.0, 0.0));
    // At a digital 2× the picture's corner is the frame's point a quarter in.
    service->setZoom(2.0);
    // At 2× the picture shows the middle half of the frame, so picture x maps to 0.25 + x·0.5. The
    // corner (1, 0) therefore becomes (0.75, 0.25).
    service->focus(1.0, 0.0);
    advance(0);
    EXPECT_EQ(rig.control->record().pointOfInterest, QPointF(0.75, 0.25));

    // With only the second flag set, x becomes 1 − x: (0.25, 0.5) gives (0.75, 0.5). With neither
    // flag set the point is unchanged. With only the first flag set, (0, 0) gives (0, 1).
    EXPECT_EQ(CameraCaptureService::pointOfInterest({0.25, 0.5}, false, true), QPointF(0.75, 0.5));
    EXPECT_EQ(CameraCaptureService::pointOfInterest({0.25, 0.5}, false, false), QPointF(0.25, 0.5));
    EXPECT_EQ(CameraCaptureService::pointOfInterest({0.0, 0.0}, true, false), QPointF(0.0, 1.0));
}

TEST_F(CaptureServiceTest, CaptureDeliversTheFullSizePhotoAfterTheShutterMoment) {
    startCamera();
    const QUuid id = QUuid::createUuid();
    service->capturePhoto(id, DeviceFlashMode::off);
    advance(0);
    ASSERT_EQ(log.count("photo"), 1);
    EXPECT_EQ(log.of("photo").first().id, id);
    EXPECT_EQ(log.of("photo").first().image.size(), QSize(1600, 1200));  // desktop: upright, not turned
    ASSERT_EQ(log.count("shutter"), 1);
    EXPECT_EQ(log.of("shutter").first().id, id);
    const auto& entries = log.entries;
    // The positions of the first "shutter" and first "photo" entries in the log show their order,
    // which timestamps taken on a clock that has not moved could not show.
    const auto shutterAt = std::find_if(entries.begin(), entries.end(), [](auto& e) { return e.what == "shutter"; });
    const auto photoAt = std::find_if(entries.begin(), entries.end(), [](auto& e) { return e.what == "photo"; });
    EXPECT_LT(shutterAt - entries.begin(), photoAt - entries.begin());
}

TEST_F(CaptureServiceTest, PhotosOfSensorsDeliveringRotatedFramesComeOutPortrait) {
    rig.options.rotatedFrames = true;
    startCamera();
    service->capturePhoto(QUuid::createUuid(), DeviceFlashMode::off);
    advance(0);
    ASSERT_EQ(log.count("photo"), 1);
    const QImage photo = log.of("photo").first().image;
    EXPECT_EQ(photo.size(), QSize(1200, 1600));
    // A quarter turn clockwise: the old top-left corner is now top-right.
    const QImage source = rig.options.image.convertToFormat(QImage::Format_RGB32);
    // A clockwise quarter turn sends source (x, y) to (H − 1 − y, x), where H = 1200, so (0, 0)
    // lands at (1199, 0).
    EXPECT_EQ(photo.pixel(1199, 0), source.pixel(0, 0));
}

TEST_F(CaptureServiceTest, CaptureThatNeverBecomesReadyFailsAtItsDeadlineRetryingMeanwhile) {
    struct Case {
        DeviceFlashMode flash;
        qint64 deadline;
    };
    // Without flash the capture gives up after 12 s; with flash on it waits 20 s. neverReady is
    // set only after startCamera, so the camera starts normally and only the capture waits.
    for (const Case c : {Case{DeviceFlashMode::off, 12000}, Case{DeviceFlashMode::on, 20000}}) {
        rig.options.hasFlash = true;
        startCamera();
        rig.control->neverReady = true;
        log.clear();
        service->capturePhoto(QUuid::createUuid(), c.flash);
        advance(0);
        advance(c.deadline - 80, 80);
        EXPECT_EQ(log.count("captureFailed"), 0);
        // A pending step on the clock means the service is still polling for readiness, not simply
        // idle until the deadline.
        EXPECT_EQ(rig.clock->pendingSteps() > 0, true);  // the next retry is waiting
        advance(160, 80);
        ASSERT_EQ(log.count("captureFailed"), 1);
        // The capture was made at now − (deadline + 80), because the two advances total deadline +
        // 80 ms. Subtracting that from the failure's time checks that the failure came at least
        // one full deadline after the capture.
        EXPECT_GE(log.of("captureFailed").first().atMs - (rig.clock->nowMs() - c.deadline - 80), c.deadline);
        EXPECT_EQ(rig.control->record().captures, 0);
        // Cleared so that the next case's camera starts ready.
        rig.control->neverReady = false;
    }
}

TEST_F(CaptureServiceTest, ReadinessReachedDuringTheWaitCaptures) {
    startCamera();
    rig.control->neverReady = true;
    service->capturePhoto(QUuid::createUuid(), DeviceFlashMode::off);
    advance(2000, 80);
    rig.control->neverReady = false;
    // Readiness returns at 2 s, well before the 12 s deadline, and the waiting capture is expected
    // to proceed within 200 ms.
    advance(200, 40);
    EXPECT_EQ(log.count("photo"), 1);
}

TEST_F(CaptureServiceTest, FlashRules) {
    struct Case {
        bool front;
        bool hasFlash;
        DeviceFlashMode requested;
        DeviceFlashMode used;
    };
    // Rows: the front camera never flashes even when asked and the back camera has a flash;
    // without a flash both automatic and on capture with it off. In every row the photo is still
    // delivered.
    const Case cases[] = {
        {true, true, DeviceFlashMode::on, DeviceFlashMode::off},          // the front camera never flashes
        {false, true, DeviceFlashMode::on, DeviceFlashMode::on},
        {false, false, DeviceFlashMode::automatic, DeviceFlashMode::off}, // no flash: captured without
        {false, false, DeviceFlashMode::on, DeviceFlashMode::off},
    };
    for (const Case& c : cases) {
        rig.options.hasFlash = c.hasFlash;
        rig.options.cameraCount = 2;
        startCamera();
        if (c.front) {
            service->switchCamera();
            // 900 ms is enough for the switch to the front camera to finish before the capture.
            advance(900);
        }
        log.clear();
        service->capturePhoto(QUuid::createUuid(), c.requested);
        advance(0);
        EXPECT_EQ(log.count("photo"), 1) << int(c.requested);
        EXPECT_EQ(rig.control->record().lastCaptureFlash, c.used) << int(c.requested) << c.front;
    }
}

TEST_F(CaptureServiceTest, FlashThatIsNotReadyIsWaitedForThenFails) {
    rig.options.hasFlash = true;
    startCamera();
    rig.control->flashNotReady = true;
    service->capturePhoto(QUuid::createUuid(), DeviceFlashMode::on);
    // Steps of 150 ms stop just short of 20 s without a failure; the next 400 ms pass 20 s and the
    // capture fails. Because no capture was made, the service is waiting for the flash and has not
    // fired without it.
    advance(19800, 150);
    EXPECT_EQ(log.count("captureFailed"), 0);
    advance(400, 150);
    EXPECT_EQ(log.count("captureFailed"), 1);
    EXPECT_EQ(rig.control->record().captures, 0);
}

TEST_F(CaptureServiceTest, FailedCaptureAndCaptureWhileSwitchingReportNoImage) {
    rig.options.cameraCount = 2;
    startCamera();
    rig.control->failCaptures = true;
    service->capturePhoto(QUuid::createUuid(), DeviceFlashMode::off);
    advance(0);
    EXPECT_EQ(log.count("captureFailed"), 1);
    rig.control->failCaptures = false;
    // Turning preview processing off means no frame arrives to end the switch, so the capture
    // below is certain to be requested while the switch is still under way.
    service->setPreviewProcessingEnabled(false);  // no frame ends the switch early
    service->switchCamera();
    service->capturePhoto(QUuid::createUuid(), DeviceFlashMode::off);
    advance(0);
    EXPECT_EQ(log.count("captureFailed"), 2);
}

TEST_F(CaptureServiceTest, FilterNoneGivesLiveFramesAndSnapshotsEveryEighteenHundredths) {
    startCamera();
    service->setFilter(PhotoFilter::none);
    advance(0);
    log.clear();
    advance(1000);
    EXPECT_EQ(log.count("filtered"), 0);
    const auto snapshots = log.of("snapshot");
    // Each gap between snapshots must be at least the 180 ms interval, and each snapshot's longer
    // side at most 720.
    ASSERT_EQ(snapshots.size(), 5);  // frames every 33 ms; the one at 0 came before: 198, 396, 594, 792, 990
    for (qsizetype i = 1; i < snapshots.size(); ++i) EXPECT_GE(snapshots[i].atMs - snapshots[i - 1].atMs, 180);
    for (const auto& s : snapshots) EXPECT_LE(std::max(s.image.width(), s.image.height()), 720);
    // The live count between 14 and 24 and the 1440×1080 size show that live frames are both fewer
    // than the ~30 camera frames and smaller than the 1600×1200 source.
    EXPECT_GE(log.count("live"), 14);
    EXPECT_LE(log.count("live"), 24);
    EXPECT_EQ(log.of("live").last().image.size(), QSize(1440, 1080));
}

TEST_F(CaptureServiceTest, FilteredPreviewAtMostTwentyFourTimesASecondAndOffDuringCapture) {
    startCamera();
    service->setFilter(PhotoFilter::mono);
    advance(1000);
    const int filtered = log.count("filtered");
    EXPECT_GE(filtered, 14);
    EXPECT_LE(filtered, 24);
    const QImage frame = log.of("filtered").last().image;
    EXPECT_LE(std::max(frame.width(), frame.height()), 1440);
    const QRgb pixel = frame.pixel(frame.width() / 3, frame.height() / 2);
    // Red, green and blue within 3 of one another show the mono filter was applied. The pixel is
    // taken a third of the way in so that it falls inside the gradient.
    EXPECT_NEAR(qRed(pixel), qGreen(pixel), 3);  // mono
    EXPECT_NEAR(qGreen(pixel), qBlue(pixel), 3);

    service->setPreviewProcessingEnabled(false);
    advance(0);
    // Turning preview processing off reports once that the filtered picture is hidden. After that,
    // neither filtered frames nor snapshots arrive for 500 ms.
    EXPECT_EQ(log.of("filteredHidden").size(), 1);
    log.clear();
    advance(500);
    EXPECT_EQ(log.count("filtered") + log.count("snapshot"), 0);
    service->setFilter(PhotoFilter::none);
    advance(0);
    // The log was cleared after the first hidden report, so this count of 1 is a new report made
    // by changing the filter while processing is off.
    EXPECT_EQ(log.count("filteredHidden"), 1);
}

TEST_F(CaptureServiceTest, SwitchReportsTheNewCameraAndEndsOnItsFirstFrame) {
    rig.options.cameraCount = 2;
    rig.options.maximumZoom = 4;
    startCamera();
    service->setZoom(2.0);
    advance(0);
    log.clear();
    service->switchCamera();
    // A step of 1 with no time passing runs only the work already due. This shows that "switching"
    // is reported before "position", and that the zoom falls back to 1.0 as the front camera
    // opens.
    advance(0, 1);
    const auto& entries = log.entries;
    QStringList order;
    for (const auto& e : entries) order << e.what;
    const qsizetype begin = order.indexOf("switching");
    const qsizetype position = order.indexOf("position");
    ASSERT_GE(begin, 0);
    ASSERT_GE(position, begin);
    EXPECT_EQ(log.of("position").last().value, 1);
    EXPECT_DOUBLE_EQ(log.of("zoom").last().value, 1.0);
    EXPECT_EQ(rig.control->record().openCamera, QStringLiteral("file:front"));
    advance(40, 40);
    ASSERT_EQ(log.count("switching"), 2);
    EXPECT_EQ(log.of("switching").last().value, 0);
    // The switch ends with the front camera's first frame, about 40 ms in, well before the 0.8 s
    // fallback.
    EXPECT_LT(log.of("switching").last().atMs, 100);
}

// A starts at time 0, so its 0.8 s mark falls at 800 ms, which is only 734 ms after B starts at 66
// ms. B must stay in the switching state past that mark and end only once 800 ms have passed since
// its own start.
TEST_F(CaptureServiceTest, SwitchWithoutFramesEndsAfterEightTenthsAndNotByAnEarlierSwitchesTimer) {
    rig.options.cameraCount = 2;
    startCamera();
    log.clear();
    service->switchCamera();  // A: ends with its first frame
    advance(66);
    ASSERT_EQ(log.of("switching").last().value, 0);
    service->setPreviewProcessingEnabled(false);  // B gets no frame
    service->switchCamera();
    advance(0);
    const qint64 startedB = rig.clock->nowMs();
    advance(760, 40);  // past A's 0.8 s mark, before B's
    EXPECT_EQ(log.of("switching").last().value, 1);
    advance(80, 40);
    EXPECT_EQ(log.of("switching").last().value, 0);
    EXPECT_GE(log.of("switching").last().atMs - startedB, 800);
    // The second switch has gone back from the front camera to the back one.
    EXPECT_EQ(rig.control->record().openCamera, QStringLiteral("file:back"));
}

TEST_F(CaptureServiceTest, SwitchWithOneCameraEndsAtOnce) {
    startCamera();
    log.clear();
    service->switchCamera();
    advance(0);
    EXPECT_EQ(log.count("switching"), 1);
    EXPECT_EQ(log.of("switching").last().value, 0);
    // With only one camera there is no other position to report. The switch is only begun and
    // ended.
    EXPECT_EQ(log.count("position"), 0);
}

TEST_F(CaptureServiceTest, StopReportsNotReadyAndRestartedFramesKeepComing) {
    startCamera();
    advance(200);
    service->stop();
    advance(0);
    EXPECT_EQ(log.of("captureReady").last().value, 0);
    EXPECT_EQ(log.count("stopped"), 1);
    log.clear();
    advance(300);
    EXPECT_EQ(log.count("snapshot"), 0);
    // The restarted camera's frame times begin at zero again.
    service->setPreviewProcessingEnabled(true);
    service->configureAndStart();
    advance(400);
    EXPECT_GE(log.count("snapshot"), 2);
    EXPECT_EQ(rig.control->record().starts, 2);
}

// isFrameDue updates last whenever it reports due, and treats a time earlier than last as a
// restarted camera. Traced: 0 is due; 33 and 179 are not; 180 and 360 are; 400 is not (only 40
// since 360); 0 is due after the restart; 100 is not; 180 is.
TEST(FrameDue, IntervalsAndTimesThatGoBack) {
    struct Step {
        double time;
        bool due;
    };
    // Snapshot interval 180 ms; the camera restarts at 400 ms of the old clock (time 0 again).
    const Step steps[] = {{0, true}, {33, false}, {179, false}, {180, true}, {360, true}, {400, false}, {0, true}, {100, false}, {180, true}};
    std::optional<double> last;
    for (const Step& step : steps) EXPECT_EQ(CameraCaptureService::isFrameDue(last, step.time, 180), step.due) << step.time;
}

TEST(UprightFrame, TurnsOnlyRotatedSensorFramesAndMirrorsOnRequest) {
    const QImage landscape = gradientPhoto(40, 20);
    EXPECT_EQ(CameraCaptureService::uprightFrame(landscape, false, false).size(), QSize(40, 20));
    // The rotated flag turns a landscape frame upright. A portrait frame with the flag set keeps
    // its size, so it is not turned a second time.
    EXPECT_EQ(CameraCaptureService::uprightFrame(landscape, true, false).size(), QSize(20, 40));
    const QImage portrait = gradientPhoto(20, 40);
    EXPECT_EQ(CameraCaptureService::uprightFrame(portrait, true, false).size(), QSize(20, 40));
    const QImage mirrored = CameraCaptureService::uprightFrame(landscape, false, true);
    // Mirroring swaps left and right: column 0 takes column 39 of the 40-wide source.
    EXPECT_EQ(mirrored.pixel(0, 5), landscape.pixel(39, 5));
}

}  // namespace
