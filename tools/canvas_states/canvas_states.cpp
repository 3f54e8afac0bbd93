// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the editor screen in the canvas's tool states to PNG files for looking at them: the
// shape tool with a region, the sticker tool with a sticker selected, the text tool with the
// caption selected, the entity guide, and an entity stroke half drawn.
//
//   QT_QPA_PLATFORM=offscreen tessivo_canvas_states OUTPUT_DIR
#include "app/preferences.h"
#include "app/tessivo_store.h"
#include "document/catalog.h"
#include "render/assets/assets.h"
#include "test_engine_scene.h"
#include "ui/localization.h"
#include "ui/root_window.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>
#include <cstdio>
#include <functional>

using namespace tessivo;

namespace {

// Pumps the event loop until `ms` milliseconds pass or `done` returns true. `done` is checked
// before each pass, and there is a 2 ms sleep between passes. A timeout is not reported, so
// callers carry on either way.
void spin(int ms, const std::function<bool()>& done = [] { return false; }) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms && !done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

// Depth-first, pre-order search by objectName that includes `root` itself. It returns the first
// match, or nullptr when nothing matches.
QQuickItem* findItem(QQuickItem* root, const QString& name) {
    if (root->objectName() == name) return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* hit = findItem(child, name)) return hit;
    return nullptr;
}

// For moves the event's button is NoButton; for a press or release it is LeftButton. `buttons` is
// the state held after the event, so a release passes NoButton.
void send(QQuickWindow* window, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, window->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(window, &event);
}

}  // namespace

int main(int argc, char** argv) {
    // Both choices must be made before QGuiApplication is constructed, because the platform plugin
    // and graphics API are fixed once the application and its windows start.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // Test mode points standard paths at test locations, so the user's real data is left alone.
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: tessivo_canvas_states OUTPUT_DIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "tessivo_canvas_states: cannot make %s\n", argv[1]);
        return 1;
    }
    installTranslations(app);
    Assets::installFontSubstitutions();
    QTemporaryDir dir;
    Preferences preferences(dir.filePath("prefs.ini"));
    preferences.setBool(Preferences::completedFirstCaptureKey, true);
    int code = 0;
    {
        TessivoStore store({&preferences, nullptr});
        QQmlApplicationEngine engine;
        // If the root window fails to load, no images are written.
        if (!loadRootWindow(engine, store)) return 1;
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        store.acceptPhoto(test::scenePhoto(1600, 1200), false);
        // Waits at most 20 s each for the editor and its preview, and continues even if they never
        // become ready.
        spin(20000, [&] { return store.isEditorReady(); });
        store.openEditor();
        spin(20000, [&] { return !store.editorPreviewImage().isNull(); });

        // Takes the first two stickers of the first built-in category; mid() simply returns fewer
        // if the category is shorter.
        for (const auto& kind : builtInStickerCategories().first().stickers.mid(0, 2)) store.addSticker(kind);
        store.addColorRegionOfShape(SelectiveShape::shape2);
        store.commitCaptionText("Summer on the pier, the light going gold");
        // Waits 600 ms so the screen can settle before the grab. A failed write sets `code` to 1
        // but does not stop, so the later states are still written.
        const auto save = [&](const char* name) {
            spin(600);
            const QString path = out.filePath(QString::fromLatin1(name) + ".png");
            if (!window->grabWindow().save(path, "PNG")) {
                std::fprintf(stderr, "tessivo_canvas_states: cannot write %s\n", qPrintable(path));
                code = 1;
            }
        };
        save("canvas_shape_tool");
        store.selectTool(EditorTool::sticker);
        store.selectSticker(store.stickers().first().id);
        save("canvas_sticker_tool");
        store.selectTool(EditorTool::text);
        store.selectCaption();
        save("canvas_text_tool");
        store.selectTool(EditorTool::entity);
        save("canvas_entity_guide");
        // A stroke across the middle of the photo, drawn but not yet released.
        QQuickItem* photo = findItem(window->contentItem(), QStringLiteral("editorPhoto"));
        // The fallback rectangle is used when no item named editorPhoto exists.
        const QRectF area = photo ? photo->mapRectToScene(photo->boundingRect()) : QRectF(40, 200, 313, 400);
        const QPointF start(area.left() + area.width() * 0.2, area.center().y());
        send(window, QEvent::MouseButtonPress, start, Qt::LeftButton);
        // Twelve moves, each 5 % of the width further right, with a vertical offset of
        // −0.12·height·sin(i/3). For example, i = 3 lands 15 % right and about 0.10·height above
        // centre, and i = 12 ends 60 % right and below centre.
        for (int i = 1; i <= 12; ++i)
            send(window, QEvent::MouseMove, start + QPointF(area.width() * 0.05 * i, -area.height() * 0.12 * std::sin(i / 3.0)),
                 Qt::LeftButton);
        // The grab happens before the release, so the stroke shows as still being drawn.
        save("canvas_entity_stroke");
        send(window, QEvent::MouseButtonRelease, start + QPointF(area.width() * 0.6, 0), Qt::NoButton);
        spin(300);
    }
    return code;
}
