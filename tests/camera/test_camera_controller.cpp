// SPDX-License-Identifier: GPL-3.0-or-later
// The camera controller over the file camera: published zoom only on real changes, captures
// refused unless ready, one capture at a time, and the filter tray's thumbnails.
#include "camera/filter_thumbnails.h"
#include "camera_rig.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace tessivo;
using namespace tessivo::test;

namespace {

TEST(CameraController, ZoomChangesOfOneHundredthOrLessAreNotPublished) {
    CameraRig rig;
    rig.options.maximumZoom = 4;
    CameraController camera(rig.factory(), rig.clock);
    camera.start();
    rig.advance(camera.captureService(), 100);
    struct Case {
        double requested;
        double published;
    };
    for (const Case c : {Case{1.01, 1.0}, Case{1.02, 1.02}, Case{1.025, 1.02}, Case{3.0, 3.0}}) {
        camera.setZoom(c.requested);
        rig.advance(camera.captureService(), 0);
        EXPECT_DOUBLE_EQ(camera.zoomFactor(), c.published) << c.requested;
    }
}

TEST(CameraController, CapturesAreRefusedUnlessReadyAndOnlyTheActiveOneIsPublished) {
    CameraRig rig;
    CameraController camera(rig.factory(), rig.clock);
    EXPECT_FALSE(camera.capturePhoto(int(FlashMode::off)));  // not started
    camera.start();
    rig.advance(camera.captureService(), 100);
    camera.setIsSwitchingCamera(true);
    EXPECT_FALSE(camera.capturePhoto(int(FlashMode::off)));
    camera.setIsSwitchingCamera(false);

    // Two captures whose answers the camera holds back; the newer one replaces the first.
    rig.control->holdCaptures = true;
    EXPECT_TRUE(camera.capturePhoto(int(FlashMode::off)));
    rig.advance(camera.captureService(), 0);
    QSignalSpy photos(&camera, &CameraController::capturedImageChanged);
    QSignalSpy shutters(&camera, &CameraController::photoDidCaptureTokenChanged);
    QSignalSpy failures(&camera, &CameraController::captureFailureTokenChanged);
    EXPECT_TRUE(camera.capturePhoto(int(FlashMode::off)));
    rig.advance(camera.captureService(), 0);
    ASSERT_EQ(rig.control->record().captures, 2);

    // The first capture's answer comes late, while the newer one still waits: it is ignored.
    rig.control->heldAnswersToGive = 1;
    rig.advance(camera.captureService(), 40);
    ASSERT_EQ(rig.control->heldAnswersToGive, 0) << "the late answer was given";
    EXPECT_EQ(photos.count(), 0);
    EXPECT_EQ(shutters.count(), 0);
    EXPECT_EQ(failures.count(), 0);
    EXPECT_TRUE(camera.capturedImage().isNull());

    // The newer capture's own answer is published.
    rig.control->heldAnswersToGive = 1;
    rig.advance(camera.captureService(), 40);
    ASSERT_EQ(rig.control->heldAnswersToGive, 0);
    EXPECT_EQ(photos.count(), 1);
    EXPECT_EQ(shutters.count(), 1);
    EXPECT_EQ(camera.capturedImage().size(), QSize(1600, 1200));
    EXPECT_FALSE(camera.captureFailureToken());
}

// A source file that is no photo, a FIFO (never opened, so nothing waits for a writer) or a device
// that never ends (never read) leaves the camera unavailable with the reason.
TEST(CameraController, UnusableSourceMakesTheCameraUnavailable) {
    QTemporaryDir dir;
    QFile text(dir.filePath("notes.jpg"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a photo at all\n");
    text.close();
    const QString fifo = dir.filePath("f.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        QString path;
        const char* reason;
    } cases[] = {
        {text.fileName(), "neither a photo nor a video"},
        {fifo, "not a regular file"},
        {QStringLiteral("/dev/zero"), "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        CameraRig rig;
        rig.options.image = QImage();
        rig.options.path = c.path;
        FileCaptureDevice device(rig.options, rig.control);
        EXPECT_FALSE(device.open(QStringLiteral("file:back")));
        EXPECT_TRUE(device.sourceError().contains(c.reason)) << device.sourceError().toStdString();
        EXPECT_TRUE(device.sourceError().contains(c.path)) << device.sourceError().toStdString();
        CameraController camera(rig.factory(), rig.clock);
        camera.start();
        rig.advance(camera.captureService(), 100);
        EXPECT_TRUE(camera.isUnavailable());
        EXPECT_FALSE(camera.isReady());
        EXPECT_FALSE(camera.isCaptureReady());
    }
}

TEST(FilterThumbnails, EveryFilterOfTheUnfilteredPicture) {
    const QHash<int, QImage> thumbnails = FilterThumbnails::render(solidImage(800, 600, QColor(200, 60, 40)));
    ASSERT_EQ(thumbnails.size(), 12);
    for (const QImage& thumbnail : thumbnails) EXPECT_EQ(thumbnail.size(), QSize(180, 135));
    const QRgb mono = thumbnails.value(int(PhotoFilter::mono)).pixel(90, 67);
    EXPECT_NEAR(qRed(mono), qBlue(mono), 4);
    EXPECT_EQ(thumbnails.value(int(PhotoFilter::none)).pixelColor(90, 67), QColor(200, 60, 40));
    // Without a picture the artwork stands in.
    EXPECT_EQ(FilterThumbnails::render(QImage()).size(), 12);
}

}  // namespace
