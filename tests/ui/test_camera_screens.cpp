// The camera and developing screens in the root window, driven through the file camera on a
// manual clock: the live filtered preview, the filter tray, and a shutter press that ends in the
// editor with the camera's photo.
#include "camera_screen_fixture.h"

using namespace tessivo;
using namespace tessivo::test;

namespace {

TEST_F(CameraScreensTest, CameraScreenShowsTheLiveFilteredPreview) {
    rig.options.image = solidImage(1600, 1200, QColor(40, 160, 60));
    load();
    ASSERT_EQ(store->stage(), AppStage::camera);
    advance(300);
    ASSERT_TRUE(camera->isReady());
    QTest::qWait(50);
    const QColor live = pixelAt({196.5, 290});
    EXPECT_NEAR(live.green(), 160, 12);
    EXPECT_NEAR(live.red(), 40, 12);
    keepScreenshot("camera_live");

    // The tray shows thumbnails; choosing mono turns the live picture grey.
    tapAt({323, 732});
    EXPECT_TRUE(store->showFilterTray());
    store->selectFilter(PhotoFilter::mono);
    advance(300);
    QTest::qWait(300);
    keepScreenshot("camera_filter_tray");
    const QColor filtered = pixelAt({196.5, 200});
    EXPECT_NEAR(filtered.red(), filtered.green(), 6);
    EXPECT_NEAR(filtered.green(), filtered.blue(), 6);
}

TEST_F(CameraScreensTest, ShutterPressEndsInTheEditorWithTheCamerasPhoto) {
    load();
    advance(300);
    store->setFlashMode(FlashMode::off);
    tapAt({196.5, 731.5});
    EXPECT_EQ(store->stage(), AppStage::developing);
    advance(0);
    EXPECT_EQ(store->sourceImage().size(), QSize(1600, 1200));
    ASSERT_TRUE(waitUntil([this] { return !store->previewSourceImage().isNull(); }));
    advance(1200);
    QTest::qWait(400);
    keepScreenshot("developing");
    advance(1000);
    EXPECT_EQ(store->stage(), AppStage::editor);
    EXPECT_EQ(store->sourceImage().size(), QSize(1600, 1200));
}

}  // namespace
