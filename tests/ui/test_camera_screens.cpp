// SPDX-License-Identifier: GPL-3.0-or-later
// The camera and developing screens in the root window, driven through the file camera on a
// manual clock: the live filtered preview, the filter tray, a shutter press that ends in the
// editor with the camera's photo, a double click on Start, and the library tile's file dialog.
#include "camera_screen_fixture.h"
#include "ui/camera/photo_picker_support.h"
#include <QFileInfo>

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

// A double click on Start: the first click starts the camera, the second lands where the shutter
// appears and does nothing; once the screen has settled the shutter takes photos again.
TEST_F(CameraScreensTest, DoubleClickOnStartTakesNoPhoto) {
    load(false);
    ASSERT_EQ(store->stage(), AppStage::launch);
    store->setFlashMode(FlashMode::off);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(196, 731));
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(196, 731));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(196, 731));
    QTest::qWait(100);
    advance(300);
    EXPECT_EQ(store->stage(), AppStage::camera);
    EXPECT_FALSE(store->isCaptureProcessing());
    QTest::qWait(600);  // the start button's morph ends
    advance(300);
    ASSERT_TRUE(camera->isReady());
    EXPECT_EQ(store->stage(), AppStage::camera);
    tapAt({196.5, 731.5});
    EXPECT_EQ(store->stage(), AppStage::developing);
}

// Space and Enter pressed while Start turns into the shutter take no photo, although the camera is
// already live: the screen has not settled. The test holds the morph open while it presses them.
TEST_F(CameraScreensTest, KeysDuringTheStartMorphTakeNoPhoto) {
    load(false);
    ASSERT_EQ(store->stage(), AppStage::launch);
    store->setFlashMode(FlashMode::off);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(196, 731));
    QObject* morphEnd = object("launchMorphEnd");
    ASSERT_TRUE(morphEnd);
    QMetaObject::invokeMethod(morphEnd, "stop");
    QQuickItem* root = window->contentItem()->childItems().first();
    ASSERT_TRUE(waitUntil([&] { return !root->property("defersLaunchCameraStart").toBool(); }));
    advance(300);
    ASSERT_TRUE(camera->isReady());
    ASSERT_TRUE(root->property("launchButtonMorphVisible").toBool());
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(window, key);
        advance(0);
        EXPECT_EQ(store->stage(), AppStage::camera) << key;
        EXPECT_FALSE(store->isCaptureProcessing()) << key;
    }
    // Once the morph has ended, Space takes the photo.
    morphEnd->setProperty("interval", 0);
    QMetaObject::invokeMethod(morphEnd, "start");
    ASSERT_TRUE(waitUntil([&] { return !root->property("launchButtonMorphVisible").toBool(); }));
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_EQ(store->stage(), AppStage::developing);
}

// The library tile opens the real file dialog; the photo picked there develops.
TEST_F(CameraScreensTest, LibraryTileOpensTheFileDialogAndImportsThePickedPhoto) {
    QTemporaryDir photos;
    ASSERT_TRUE(gradientPhoto(900, 600).save(photos.filePath("picked.png")));
    load();
    advance(300);
    QObject* picker = object("photoPicker");
    ASSERT_TRUE(picker);
    // The dialog opens in the folder the last photo came from.
    preferences->setText(PhotoPickerSupport::lastFolderKey, photos.path());
    tapAt({65.5, 731});
    ASSERT_TRUE(waitUntil([&] { return picker->property("visible").toBool(); }));
    // The dialog lists the folder; pick the photo and press Open.
    QQuickItem* entry = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        entry = item("fileDialogDelegate0");
        return entry && entry->isVisible() && entry->property("fileName").toString() == "picked.png";
    }));
    QTest::qWait(300);  // the dialog's opening transition
    keepScreenshot("library_file_dialog");
    clickItem(entry);
    QTest::qWait(100);
    if (picker->property("visible").toBool()) {
        QQuickItem* open = findText(window->contentItem(), "Open");
        ASSERT_TRUE(open);
        clickItem(open);
    }
    ASSERT_TRUE(waitUntil([&] { return store->stage() == AppStage::developing; }));
    ASSERT_TRUE(waitUntil([&] { return !store->sourceImage().isNull(); }));
    EXPECT_EQ(store->sourceImage().size(), QSize(900, 600));
    EXPECT_EQ(preferences->textValue(PhotoPickerSupport::lastFolderKey), QFileInfo(photos.path()).absoluteFilePath());
}

// A dialog whose implementation cannot load ends in the import failure toast with the camera running.
TEST_F(CameraScreensTest, LibraryTileWithADialogThatCannotLoadShowsTheImportToast) {
    PhotoPickerSupport::setImplementationModule("Tessivo.NoSuchDialogs");
    load();
    advance(300);
    tapAt({65.5, 731});
    QTest::qWait(50);
    PhotoPickerSupport::setImplementationModule("QtQuick.Dialogs.quickimpl");
    EXPECT_TRUE(store->toastVisible());
    EXPECT_EQ(store->toastMessageKey(), "media.import.failed");
    ASSERT_TRUE(object("photoPicker"));
    EXPECT_FALSE(object("photoPicker")->property("visible").toBool());
    EXPECT_EQ(store->stage(), AppStage::camera);
    EXPECT_TRUE(camera->isReady());
    keepScreenshot("library_dialog_unavailable");
    // The camera still takes photos.
    store->setFlashMode(FlashMode::off);
    tapAt({196.5, 731.5});
    EXPECT_EQ(store->stage(), AppStage::developing);
}

}  // namespace
