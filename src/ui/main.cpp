#include "app/analytics_client.h"
#include "app/preferences.h"
#include "app/tessivo_store.h"
#include "core/memory.h"
#include "document/catalog.h"
#include "render/assets.h"
#include "editor/editor_catalog.h"
#include "localization.h"
#include "root_window.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QThread>
#include <QTimer>
#include <cstdio>

using namespace tessivo;

namespace {

bool hasDisplay() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// Writes the window to a PNG once it has settled, then quits.
void scheduleScreenshot(QQmlApplicationEngine& engine, const QString& path, int settleMs) {
    QTimer::singleShot(settleMs, [&engine, path] {
        auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        int code = 1;
        if (window) {
            const QImage image = window->grabWindow();
            if (!image.isNull() && image.save(path)) code = 0;
        }
        if (code != 0) std::fprintf(stderr, "tessivo: could not write the screenshot to %s\n", qPrintable(path));
        QCoreApplication::exit(code);
    });
}

// Low-priority warm-up after the first frame: frame thumbnails and the built-in sticker list are
// ready before the user first opens those panels.
void startWarmUp() {
    runDetached(TaskPriority::utility, [] {
        QThread::msleep(2200);
        for (PhotoFrameStyle style : allCases<PhotoFrameStyle>()) {
            const QString name = frameThumbnailName(style, [](const QString& n) { return Assets::exists(n); });
            if (!name.isEmpty()) Assets::image(name);
        }
        QThread::msleep(1200);
        builtInStickerCategories();
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (!hasDisplay()) {
        std::fprintf(stderr,
                     "tessivo: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                     "Run it on a desktop, or offscreen and take a picture of the window:\n"
                     "  QT_QPA_PLATFORM=offscreen ./tessivo run -- --screenshot window.png\n");
        return 1;
    }
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);

    keepLargeBuffersInProcess();

    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Tessivo");
    QCoreApplication::setOrganizationDomain("com.tessivo.app");
    QCoreApplication::setApplicationName("Tessivo");
    QCoreApplication::setApplicationVersion(TESSIVO_VERSION);

    QCommandLineParser parser;
    parser.setApplicationDescription("Tessivo: an instant camera and photo editor.");
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption screenshot("screenshot", "Write the window to FILE (PNG) once it has settled, then quit.", "FILE");
    QCommandLineOption settle("settle-ms", "How long to wait before the screenshot (default 1500).", "MS", "1500");
    QCommandLineOption stage("stage", "Start on this stage (launch, camera, settings, developing, editor, history).", "STAGE");
    QCommandLineOption open("open", "Open this photo at start, as if picked from the library.", "PHOTO");
    // Editor pictures: the tool and the panel state the editor opens with.
    QCommandLineOption editorTool("editor-tool", "Open the editor on this tool (entity, shape, nubra, text, stroke, sticker, frame, adjust).",
                                  "TOOL");
    QCommandLineOption editorPanel("editor-panel",
                                   "Open the editor panel in this state: text-style, color-grid, keyboard, help, compare, frame1 … frame8, "
                                   "or a sticker category (y2k, letter, symbol, decoration, pixel).",
                                   "STATE");
    parser.addOptions({screenshot, settle, stage, open, editorTool, editorPanel});
    parser.process(app);
    if (parser.isSet(editorTool)) {
        const auto tool = fromRawValue<EditorTool>(parser.value(editorTool).left(1).toUpper() + parser.value(editorTool).mid(1));
        if (!tool) {
            std::fprintf(stderr, "tessivo: unknown editor tool '%s'\n", qPrintable(parser.value(editorTool)));
            return 2;
        }
        EditorCatalog::setInitialTool(int(*tool));
    }
    if (parser.isSet(editorPanel)) EditorCatalog::setInitialPanelState(parser.value(editorPanel));
    installTranslations(app);
    Assets::installFontSubstitutions();

    Preferences preferences;
    auto analytics = AnalyticsClient::createDefault();
    TessivoStore store({&preferences, analytics.get()});
    if (parser.isSet(stage)) {
        const auto requested = fromRawValue<AppStage>(parser.value(stage));
        if (!requested) {
            std::fprintf(stderr, "tessivo: unknown stage '%s'\n", qPrintable(parser.value(stage)));
            return 2;
        }
        store.setStage(*requested);
    }

    QQmlApplicationEngine engine;
    if (!loadRootWindow(engine, store)) return 1;
    // Leaving the active state drops the editor's caches; the document stays.
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &store, [&store](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive) store.releaseEditorCaches();
    });
    startWarmUp();
    if (parser.isSet(open)) store.importPhotoFile(parser.value(open));
    if (parser.isSet(screenshot)) scheduleScreenshot(engine, parser.value(screenshot), parser.value(settle).toInt());
    return app.exec();
}
