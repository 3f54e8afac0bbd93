// Tests of the root view over a real window: the launch morph into the camera, a second tap during
// it, the first stage after a capture, and the history screen.
#include "app/preferences.h"
#include "app/tessivo_store.h"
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
    static void SetUpTestSuite() {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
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
    void tapAt(QPointF designPoint) {
        // The window is the design size, so design points are window points.
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, designPoint.toPoint());
    }

    QTemporaryDir dir;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<TessivoStore> store;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow* window = nullptr;
};

}  // namespace

TEST_F(RootViewTest, OpensOnLaunchThenStartMorphsIntoTheCamera) {
    load(false);
    EXPECT_EQ(store->stage(), AppStage::launch);
    QQuickItem* root = window->contentItem()->childItems().first();
    tapAt({196.5, 731.5});
    EXPECT_EQ(store->stage(), AppStage::camera);
    EXPECT_TRUE(root->property("launchButtonMorphVisible").toBool());
    EXPECT_TRUE(root->property("defersLaunchCameraStart").toBool());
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
    store->setStage(AppStage::history);
    tessivo::test::spin(100ms);
    tapAt({197, 730.5});
    EXPECT_EQ(store->stage(), AppStage::camera);
}
