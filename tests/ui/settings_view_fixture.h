#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The root window over a store with throw-away preferences, with URL handlers for "https",
// "http" and "mailto" that record what the app asks to open (nothing is launched), and helpers
// to find items and drive them in design points.
#include "app/preferences.h"
#include "app/tessivo_store.h"
#include "test_support.h"
#include "ui/localization.h"
#include "ui/root_window.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace tessivo::test {

// Receives the URLs QDesktopServices would open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

class SettingsViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        installTranslations(*qApp, QStringLiteral("en"));
    }
    void SetUp() override {
        for (const char* scheme : {"https", "http", "mailto"}) QDesktopServices::setUrlHandler(scheme, &opened, "open");
    }
    void TearDown() override {
        engine.reset();
        store.reset();
        for (const char* scheme : {"https", "http", "mailto"}) QDesktopServices::unsetUrlHandler(scheme);
    }
    void load(AppStage stage, std::shared_ptr<RemoteConfigurationFetcher> fetcher = nullptr) {
        preferences = std::make_unique<Preferences>(dir.filePath("prefs.ini"));
        preferences->setBool(Preferences::completedFirstCaptureKey, true);
        store = std::make_unique<TessivoStore>(TessivoStore::Dependencies{preferences.get(), nullptr});
        store->setRemoteConfigurationFetcher(std::move(fetcher));
        store->setStage(stage);
        engine = std::make_unique<QQmlApplicationEngine>();
        ASSERT_TRUE(loadRootWindow(*engine, *store));
        window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
        ASSERT_TRUE(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    QQuickItem* item(const char* objectName) const {
        return window->findChild<QQuickItem*>(QString::fromLatin1(objectName));
    }
    // The window is the design size, so design points are window points.
    void tapAt(QPointF point) { QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, point.toPoint()); }
    void tapOn(QQuickItem* target) { tapAt(target->mapToScene(QPointF(target->width() / 2, target->height() / 2))); }
    // A drag in steps of 10 ms; `restMs` is how long the finger rests before it lifts.
    void drag(QPointF from, QPointF to, int steps, int restMs) {
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from.toPoint());
        for (int i = 1; i <= steps; ++i) {
            QTest::mouseMove(window, (from + (to - from) * (double(i) / steps)).toPoint());
            spin(std::chrono::milliseconds(10));
        }
        spin(std::chrono::milliseconds(restMs));
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to.toPoint());
    }

    QTemporaryDir dir;
    UrlRecorder opened;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<TessivoStore> store;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow* window = nullptr;
};

}  // namespace tessivo::test
