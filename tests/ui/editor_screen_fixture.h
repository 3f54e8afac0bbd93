/*
 * Gives UI tests the app's root window over a store with throw-away preferences, analytics written
 * to a file in a temporary folder, and a photo library in that folder too. SetUp builds the
 * preferences and analytics, then calls makeStore. Each test then calls openEditor, which installs
 * a recognizer answering with prepared subjects, loads the window, feeds in a gradient photo and
 * waits until the editor stage, its screen, the subjects and the first preview are all ready.
 * Tests then drive named items with clicks and drags, and read back the undo depth and how often
 * an analytics event was recorded.
 */
#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Loads the app's root window over a store with throw-away preferences, opens the editor on a
// real photo and drives it with mouse events at the positions of named items.
#include "app/analytics_client.h"
#include "app/photo_library.h"
#include "app/preferences.h"
#include "app/tessivo_store.h"
#include "app/tessivo_store_test_access.h"
#include "test_support.h"
#include "ui/root_window.h"

#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace tessivo::test {

// Answers automatic recognition with prepared subjects.
class PreparedRecognizer : public SubjectRecognizer {
public:
    explicit PreparedRecognizer(QList<DetectedSubject> subjects) : subjects_(std::move(subjects)) {}
    QList<DetectedSubject> recognizeSubjects(const QImage&, const CancellationToken&) override { return subjects_; }
    std::optional<DetectedSubject> identifySubjectAtPoints(const QImage&, const QList<QPointF>&, const CancellationToken&) override {
        return std::nullopt;
    }

private:
    QList<DetectedSubject> subjects_;
};

// A subject covering a disc of the photo, with a thumbnail and a hit-test grid.
inline DetectedSubject discSubject(double cx, double cy, double radius) {
    DetectedSubject subject;
    subject.mask = discMask(64, 48, cx, cy, radius);
    subject.bounds = QRectF(cx - radius, cy - radius, 2 * radius, 2 * radius);
    subject.thumbnail = solidImage(32, 32, Qt::red);
    subject.hitTestMask.width = 64;
    subject.hitTestMask.height = 48;
    // The hit-test bytes are copied straight from the mask's bits; this matches the mask's 64 × 48
    // layout because a 64-byte Grayscale8 row is already 4-byte aligned, so the rows carry no
    // padding.
    subject.hitTestMask.pixels = QByteArray(reinterpret_cast<const char*>(subject.mask.constBits()), 64 * 48);
    return subject;
}

class EditorScreenTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

    void SetUp() override {
        preferences = std::make_unique<Preferences>(dir.filePath("prefs.ini"));
        preferences->setBool(Preferences::completedFirstCaptureKey, true);
        // Events go to events.jsonl in the temporary folder, which eventCount reads back.
        analytics = std::make_unique<AnalyticsClient>(AnalyticsClient::Settings{dir.filePath("events.jsonl"), {}});
        makeStore();
    }
    // A new store (it reads the user sticker library when it is created).
    void makeStore() {
        // The old store is destroyed first, so two stores never exist at once over the same
        // preferences and library folder.
        store.reset();
        store = std::make_unique<TessivoStore>(TessivoStore::Dependencies{preferences.get(), analytics.get()});
        store->setPhotoLibrary(std::make_shared<PhotoLibrary>(dir.filePath("library")));
        store->setLocaleInfo(LocaleInfo{{"en-US"}, "US"});
    }
    void TearDown() override {
        // The engine goes first, so the screens it loaded are gone before the store they show.
        engine.reset();
        store.reset();
    }

    // Opens the editor over a 1600 × 1200 photo with its first preview shown.
    void openEditor(QList<DetectedSubject> subjects = {}, QSize photoSize = QSize(1600, 1200)) {
        // The recognizer is set before the photo is accepted, so the automatic recognition of that
        // photo answers with `subjects`.
        store->setSubjectRecognizer(std::make_shared<PreparedRecognizer>(std::move(subjects)));
        engine = std::make_unique<QQmlApplicationEngine>();
        ASSERT_TRUE(loadRootWindow(*engine, *store));
        window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
        ASSERT_TRUE(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        store->acceptPhoto(gradientPhoto(photoSize.width(), photoSize.height()), false);
        ASSERT_TRUE(waitUntil([&] { return store->isEditorReady(); }));
        store->openEditor();
        ASSERT_EQ(store->stage(), AppStage::editor);
        // Each wait is asserted, so if one reaches its 10 s time-out the test stops at the step
        // that hung.
        ASSERT_TRUE(waitUntil([&] { return item("editorScreen") != nullptr; }));
        ASSERT_TRUE(waitUntil([&] { return StoreTestAccess::subjectsSettled(*store); }));
        ASSERT_TRUE(settle());
    }
    bool settle() {
        // The window counts as settled when no preview render is pending, no subject output render
        // is running, and either a preview or its source image exists; false after the default 10
        // s time-out.
        return waitUntil([&] {
            return !StoreTestAccess::pendingEditorPreviewSignature(*store) && !StoreTestAccess::subjectOutputRenderRunning(*store) &&
                   (!store->editorPreviewImage().isNull() || !store->previewSourceImage().isNull());
        });
    }
    void selectTool(EditorTool tool) {
        store->selectTool(tool);
        // The short spin lets queued updates from the tool change reach the screens before the
        // test looks at them.
        spin(std::chrono::milliseconds(50));
    }

    // The first item with this object name in the window's visual tree, or null.
    QQuickItem* item(const QString& name) const { return window ? find(window->contentItem(), name) : nullptr; }
    static QQuickItem* find(QQuickItem* root, const QString& name) {
        if (root->objectName() == name) return root;
        for (QQuickItem* child : root->childItems())
            if (QQuickItem* hit = find(child, name)) return hit;
        return nullptr;
    }
    QQuickItem* screen() const { return item("editorScreen"); }
    QPoint centreOf(QQuickItem* it) const { return it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint(); }
    // Scrolls the rows that hold the item so that it lies in the window (as a user would).
    void bringIntoView(QQuickItem* it) {
        // Walks every Flickable ancestor and centres the item in each, clamped to the scrollable
        // range; e.g. a 300-wide view with 1000-wide content and the item at x 900 gets contentX
        // 700, the maximum, not 750.
        for (QQuickItem* p = it->parentItem(); p; p = p->parentItem()) {
            if (!p->inherits("QQuickFlickable")) continue;
            auto* content = p->property("contentItem").value<QQuickItem*>();
            const QPointF inContent = it->mapToItem(content, QPointF(it->width() / 2, it->height() / 2));
            const double maxX = std::max(0.0, p->property("contentWidth").toDouble() - p->width());
            const double maxY = std::max(0.0, p->property("contentHeight").toDouble() - p->height());
            p->setProperty("contentX", std::clamp(inContent.x() - p->width() / 2, 0.0, maxX));
            p->setProperty("contentY", std::clamp(inContent.y() - p->height() / 2, 0.0, maxY));
        }
    }
    void click(const QString& name) {
        QQuickItem* it = item(name);
        ASSERT_TRUE(it) << qPrintable(name);
        bringIntoView(it);
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(it));
        // The 20 ms spin lets the click's queued effects run before the caller checks them.
        spin(std::chrono::milliseconds(20));
    }
    // Presses at the centre of the item, moves by dx in `steps` steps and releases.
    void drag(const QString& name, double dx, int steps = 6, bool release = true) {
        QQuickItem* it = item(name);
        ASSERT_TRUE(it) << qPrintable(name);
        const QPoint start = centreOf(it);
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, start);
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(window, start + QPoint(int(dx * i / steps), 0));
        // With release false the button stays down, so a test can check the state mid-drag and
        // finish the gesture itself.
        if (release) QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, start + QPoint(int(dx), 0));
    }
    int undoDepth() const { return int(store->editorSnapshots().size()); }
    int eventCount(const QString& name) const {
        QFile file(dir.filePath("events.jsonl"));
        if (!file.open(QIODevice::ReadOnly)) return 0;
        // Counts every occurrence of the quoted name anywhere in the file, whichever field it
        // appears in; a missing or unreadable file counts as zero.
        return int(file.readAll().count(("\"" + name + "\"").toUtf8()));
    }

    QTemporaryDir dir;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<AnalyticsClient> analytics;
    std::unique_ptr<TessivoStore> store;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow* window = nullptr;
};

}  // namespace tessivo::test
