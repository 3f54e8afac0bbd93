// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the root view over a real window: the launch morph into the camera, a second tap during
// it, the first stage after a capture, the history screen and the save absorb overlay.
#include "app/preferences.h"
#include "app/tessivo_store.h"
#include "app/tessivo_store_test_access.h"
#include "test_support.h"
#include "ui/root_window.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace tessivo;
using namespace std::chrono_literals;

namespace {

// Loads the app's root window over a store with throw-away preferences.
class RootViewTest : public ::testing::Test {
protected:
    // The graphics API has to be chosen before the first QQuickWindow exists, so it is set once
    // for the whole suite; software rendering lets the windows be exposed and grabbed without a
    // GPU.
    static void SetUpTestSuite() {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    // The order matters: the preferences file exists before the store reads it, and the store
    // exists before the engine binds the window to it. A false flag opens on the launch stage and
    // a true one on the camera. A failed ASSERT here returns from load only, so the test body
    // still runs afterwards.
    void load(bool completedFirstCapture = false) {
        preferences = std::make_unique<Preferences>(dir.filePath("prefs.ini"));
        preferences->setBool(Preferences::completedFirstCaptureKey, completedFirstCapture);
        store = std::make_unique<TessivoStore>(TessivoStore::Dependencies{preferences.get(), nullptr});
        engine = std::make_unique<QQmlApplicationEngine>();
        ASSERT_TRUE(loadRootWindow(*engine, *store));
        window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
        ASSERT_TRUE(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    // A depth-first search that checks the item itself before its children and returns the first
    // match, or null if nothing has that objectName.
    static QQuickItem* find(QQuickItem* root, const QString& name) {
        if (root->objectName() == name) return root;
        for (QQuickItem* child : root->childItems())
            if (QQuickItem* hit = find(child, name)) return hit;
        return nullptr;
    }
    // toPoint rounds each coordinate, so the launch tap at (196.5, 731.5) lands on window pixel
    // (197, 732).
    void tapAt(QPointF designPoint) {
        // The window is the design size, so design points are window points.
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, designPoint.toPoint());
    }

    // Members are destroyed in reverse order: the engine and its window go before the store they
    // are bound to, and the temporary preferences file goes last.
    QTemporaryDir dir;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<TessivoStore> store;
    std::unique_ptr<QQmlApplicationEngine> engine;
    // The engine owns this window; the pointer only borrows it.
    QQuickWindow* window = nullptr;
};

}  // namespace

TEST_F(RootViewTest, OpensOnLaunchThenStartMorphsIntoTheCamera) {
    load(false);
    EXPECT_EQ(store->stage(), AppStage::launch);
    // The root view is the first child of the window's content item, and its morph and deferral
    // properties are read from it directly.
    QQuickItem* root = window->contentItem()->childItems().first();
    tapAt({196.5, 731.5});
    EXPECT_EQ(store->stage(), AppStage::camera);
    EXPECT_TRUE(root->property("launchButtonMorphVisible").toBool());
    EXPECT_TRUE(root->property("defersLaunchCameraStart").toBool());
    // By 300 ms the morph is past halfway and the camera start is no longer held back; by 700 ms
    // it has finished and its progress is back at 0.
    tessivo::test::spin(300ms);
    EXPECT_GT(root->property("launchButtonMorphProgress").toDouble(), 0.5);
    EXPECT_FALSE(root->property("defersLaunchCameraStart").toBool());
    tessivo::test::spin(400ms);
    EXPECT_FALSE(root->property("launchButtonMorphVisible").toBool());
    EXPECT_DOUBLE_EQ(root->property("launchButtonMorphProgress").toDouble(), 0);
}

TEST_F(RootViewTest, SecondTapDuringTheMorphDoesNothing) {
    load(false);
    QQuickItem* root = window->contentItem()->childItems().first();
    QSignalSpy cameraStarts(root, SIGNAL(startCameraRequested()));
    tapAt({196.5, 731.5});
    tapAt({196.5, 731.5});
    // 700 ms outlasts the morph, so a second camera start would have been emitted by now.
    tessivo::test::spin(700ms);
    EXPECT_EQ(cameraStarts.count(), 1);
    EXPECT_EQ(store->stage(), AppStage::camera);
}

TEST_F(RootViewTest, OpensOnTheCameraAfterTheFirstCapture) {
    load(true);
    EXPECT_EQ(store->stage(), AppStage::camera);
}

TEST_F(RootViewTest, HistoryButtonReturnsToTheCamera) {
    load(true);
    // The stage is set on the store directly, and the 100 ms spin lets the view switch to the
    // history screen before the tap.
    store->setStage(AppStage::history);
    tessivo::test::spin(100ms);
    tapAt({197, 730.5});
    EXPECT_EQ(store->stage(), AppStage::camera);
}

// The absorb overlay mid-flight: the shadow follows the print, below it and a little larger, and
// nothing of it is painted on a canvas.
TEST_F(RootViewTest, AbsorbShadowFollowsTheFlyingPrint) {
    load(true);
    QQuickItem* root = window->contentItem()->childItems().first();
    // Giving the store an absorb image is what brings up the overlay; its progress is then driven
    // by hand below.
    StoreTestAccess::setSaveAbsorbImage(*store, tessivo::test::gradientPhoto(512, 384));
    tessivo::test::spin(100ms);
    for (double progress : {0.0, 0.3, 0.6}) {
        root->setProperty("saveAbsorbProgress", progress);
        tessivo::test::spin(50ms);
        QQuickItem* shadow = find(window->contentItem(), "absorbShadow");
        ASSERT_TRUE(shadow);
        EXPECT_TRUE(shadow->isVisible());
        // The print's centre, 8 points above the shadow's.
        const QPointF centre = shadow->mapToScene({shadow->width() / 2, shadow->height() / 2});
        QQuickItem* overlay = shadow->parentItem();
        // printCenter is in the overlay's own coordinates, so it is mapped to the scene before it
        // is compared with the shadow.
        const QPointF expected = overlay->mapToScene(overlay->property("printCenter").toPointF());
        EXPECT_NEAR(centre.x(), expected.x(), 1.0) << progress;
        EXPECT_NEAR(centre.y(), expected.y() + 8, 1.0) << progress;
        // Screenshots are saved only when this variable is set, as absorb_0, absorb_30 and
        // absorb_60.
        const QString folder = qEnvironmentVariable("TESSIVO_SCREENSHOTS");
        if (!folder.isEmpty()) window->grabWindow().save(folder + QString("/absorb_%1.png").arg(int(progress * 100)));
    }
    // A std::function captured by reference lets the lambda call itself, and inherits matches by
    // class name, so a Canvas from QML is found at any depth.
    std::function<bool(QQuickItem*)> hasCanvas = [&](QQuickItem* item) {
        if (item->inherits("QQuickCanvasItem")) return true;
        for (QQuickItem* child : item->childItems())
            if (hasCanvas(child)) return true;
        return false;
    };
    EXPECT_FALSE(hasCanvas(window->contentItem()));
}
