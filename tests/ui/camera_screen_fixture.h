#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The root window on the camera stage over the file camera on a manual clock, driven with real
// mouse events at points of the 393 × 852 design canvas.
#include "app/preferences.h"
#include "app/tessivo_store.h"
#include "camera/camera_rig.h"
#include "test_support.h"
#include "ui/root_window.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace tessivo::test {

class CameraScreensTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }
    void load(bool completedFirstCapture = true) {
        preferences = std::make_unique<Preferences>(dir.filePath("prefs.ini"));
        preferences->setBool(Preferences::completedFirstCaptureKey, completedFirstCapture);
        store = std::make_unique<TessivoStore>(TessivoStore::Dependencies{preferences.get(), nullptr});
        camera = std::make_unique<CameraController>(rig.factory(), rig.clock);
        engine = std::make_unique<QQmlApplicationEngine>();
        ASSERT_TRUE(loadRootWindow(*engine, *store, camera.get()));
        window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
        ASSERT_TRUE(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    void TearDown() override {
        engine.reset();  // the screens go before the camera they show
        camera.reset();
    }
    void advance(qint64 ms) { rig.advance(camera->captureService(), ms); }
    void tapAt(QPointF designPoint) { QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, designPoint.toPoint()); }
    // Writes the window for a look when TESSIVO_SCREENSHOTS names a folder.
    void keepScreenshot(const QString& name) {
        const QString folder = qEnvironmentVariable("TESSIVO_SCREENSHOTS");
        if (!folder.isEmpty()) window->grabWindow().save(folder + "/" + name + ".png");
    }
    QColor pixelAt(QPointF designPoint) { return window->grabWindow().pixelColor(designPoint.toPoint()); }
    QQuickItem* item(const QString& name) const {
        return findItem(window->contentItem(), [&](QQuickItem* it) { return it->objectName() == name; });
    }
    // An object that is no item (the file dialog), found among the children of the visual tree.
    QObject* object(const QString& name) const { return findObject(window->contentItem(), name); }
    static QObject* findObject(QQuickItem* root, const QString& name) {
        if (QObject* hit = root->findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) return hit;
        for (QQuickItem* child : root->childItems())
            if (QObject* hit = findObject(child, name)) return hit;
        return nullptr;
    }
    // The first visible button whose text is `text` (the dialog's buttons).
    static QQuickItem* findText(QQuickItem* root, const QString& text) {
        return findItem(root, [&](QQuickItem* it) {
            return it->isVisible() && it->property("text").toString() == text && it->inherits("QQuickAbstractButton");
        });
    }
    void clickItem(QQuickItem* it) {
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, it->mapToScene({it->width() / 2, it->height() / 2}).toPoint());
    }
    // The first item of a QML type of the module (its class name begins with the type's name).
    QQuickItem* itemOfType(const char* type) const {
        const QByteArray prefix = QByteArray(type) + "_";
        return findItem(window->contentItem(), [&](QQuickItem* item) { return QByteArray(item->metaObject()->className()).startsWith(prefix); });
    }
    // The first item of the visual tree under `root` that `matches`.
    static QQuickItem* findItem(QQuickItem* root, const std::function<bool(QQuickItem*)>& matches) {
        if (matches(root)) return root;
        for (QQuickItem* child : root->childItems())
            if (QQuickItem* hit = findItem(child, matches)) return hit;
        return nullptr;
    }

    QTemporaryDir dir;
    CameraRig rig;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<TessivoStore> store;
    std::unique_ptr<CameraController> camera;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow* window = nullptr;
};

}  // namespace tessivo::test
