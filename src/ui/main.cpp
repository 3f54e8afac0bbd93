// SPDX-License-Identifier: GPL-3.0-or-later
// The app's entry: command-line options for pictures of screens (stage, tool, panel, photo, camera
// source, screenshot), the store, camera controller and remote configuration wired together, and
// the root window loaded. Refuses to start without a display and says how to run offscreen.
#include "app/analytics_client.h"
#include "app/draft_keeper.h"
#include "app/photo_library.h"
#include "app/saved_edits.h"
#include "app/preferences.h"
#include "app/tessivo_store.h"
#include "camera/camera_controller.h"
#include "camera/file_capture_device.h"
#include "camera/qt_capture_device.h"
#include "desktop/desktop_identity.h"
#include "desktop/instance_channel.h"
#include "desktop/photo_intake.h"
#include "core/memory.h"
#include "document/catalog.h"
#include "render/assets/assets.h"
#include "segmentation/subject_recognizer.h"
#include "editor/editor_catalog.h"
#include "localization.h"
#include "remote_config/remote_config_service.h"
#include "root_window.h"
#include "user_waits.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QRegularExpression>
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
            // PNG named outright: left to the suffix, the writer loads every image format plugin.
            if (!image.isNull() && image.save(path, "PNG")) code = 0;
        }
        if (code != 0) std::fprintf(stderr, "tessivo: could not write the screenshot to %s\n", qPrintable(path));
        QCoreApplication::exit(code);
    });
}

// ---- Quit timing: closes the window as a user would, saying so on stderr the moment it does, so
// that a caller can time how long the process takes to exit after the window closes.
void scheduleClose(QQmlApplicationEngine& engine, int afterMs) {
    QTimer::singleShot(afterMs, [&engine] {
        auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        std::fprintf(stderr, "tessivo: closing the window\n");
        std::fflush(stderr);
        if (window) window->close();
        else QCoreApplication::quit();
    });
}
// ---- end of quit timing

// Low-priority warm-up after the first frame: frame thumbnails and the built-in sticker list are
// ready before the user first opens those panels. The waits are timers on the main thread and the
// work stops between items once the app is quitting, so quitting never waits for the warm-up.
void startWarmUp(QCoreApplication& app) {
    const CancellationToken quitting;
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [quitting] { quitting.cancel(); });
    afterDelay(&app, 2200, [&app, quitting] {
        runDetached(TaskPriority::utility, [&app, quitting] {
            for (PhotoFrameStyle style : allCases<PhotoFrameStyle>()) {
                if (quitting.isCancelled()) return;
                const QString name = frameThumbnailName(style, [](const QString& n) { return Assets::exists(n); });
                if (!name.isEmpty()) Assets::image(name);
            }
            // The application outlives the pool's jobs (it waits for them as it goes).
            applyOn(&app, [&app, quitting] {
                afterDelay(&app, 1200, [quitting] {
                    if (!quitting.isCancelled()) runDetached(TaskPriority::utility, [] { builtInStickerCategories(); });
                });
            });
        });
    });
}

// Opens an overlay for pictures of screens: the settings screen's feedback sheet, the subject
// model's sheet (subject-model-install also starts the installation, for pictures of its progress),
// or a sample update prompt (applied after the start-up fetch so that it is not replaced). False
// when the name is unknown or the overlay cannot be shown.
bool showForPicture(QQmlApplicationEngine& engine, TessivoStore& store, const QString& name) {
    if (name == QLatin1String("subject-model") || name == QLatin1String("subject-model-install")) {
        QObject* offer = engine.rootObjects().first()->findChild<QObject*>("subjectModelOffer");
        if (!offer) return false;
        return QMetaObject::invokeMethod(offer, name.endsWith(QLatin1String("install")) ? "showSheetAndInstall" : "showSheet");
    }
    if (name == QLatin1String("feedback-sheet")) {
        QObject* settings = engine.rootObjects().first()->findChild<QObject*>("settingsScreen");
        if (!settings) {
            std::fprintf(stderr, "tessivo: the feedback sheet needs --stage settings\n");
            return false;
        }
        settings->setProperty("showContactSheet", true);
        return true;
    }
    if (name != QLatin1String("update-prompt") && name != QLatin1String("required-update-prompt")) {
        std::fprintf(stderr, "tessivo: unknown overlay '%s'\n", qPrintable(name));
        return false;
    }
    const bool required = name.startsWith(QLatin1String("required"));
    const AppUpdatePrompt prompt{"9.0", qtTrId("updatePrompt.title"), qtTrId("updatePrompt.message"),
                                 QUrl("https://tessivo.app/update"), "9.0", required};
    QObject::connect(&store, &TessivoStore::remoteConfigurationApplied, &store,
                     [&store, prompt] { store.applyRemoteConfiguration({prompt, store.isNubraEnabled()}); });
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // The help and the version need no window.
    if (asksForHelpOrVersion(argc, argv)) qputenv("QT_QPA_PLATFORM", "offscreen");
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

    // ---- Camera: Qt Multimedia's FFmpeg backend (the GStreamer one crashes without its plugin
    // packages); must be chosen before the application object exists.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    // ---- The file dialog: the desktop's own. Qt chooses the GNOME and KDE themes by itself; under
    // another desktop (a bare window manager) it would fall back to its QML dialog, so the GTK
    // theme, whose dialog is the native one there, is asked for when no theme is named. Qt goes on
    // to its usual themes when that plugin is missing.
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORMTHEME") && qEnvironmentVariable("QT_QPA_PLATFORM") != QLatin1String("offscreen") &&
        !desktop.contains(QLatin1String("KDE"), Qt::CaseInsensitive) && !desktop.contains(QLatin1String("LXQt"), Qt::CaseInsensitive))
        qputenv("QT_QPA_PLATFORMTHEME", "gtk3");

    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Tessivo");
    QCoreApplication::setOrganizationDomain("com.tessivo.app");
    QCoreApplication::setApplicationName("Tessivo");
    QCoreApplication::setApplicationVersion(TESSIVO_VERSION);
    applyDesktopIdentity();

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
    QCommandLineOption cameraSource("camera-source", "Play this photo or video file as the camera.", "FILE");
    QCommandLineOption show("show", "Show an overlay for a picture: feedback-sheet, subject-model, subject-model-install, update-prompt, required-update-prompt.", "NAME");
    QCommandLineOption closeAfter("close-after-ms", "Close the window MS after start, as a user would (for timing the quit).", "MS");
    QCommandLineOption captureAndSave("capture-and-save",
                                      "Go once through a capture and a save as a user would, then close (for timing the waits "
                                      "a user feels, with --stage camera and --camera-source).");
    QCommandLineOption windowSize("window-size", "Open the window at this size in pixels (not below the least size), e.g. 1600x1000.",
                                  "WxH");
    parser.addOptions({screenshot, settle, stage, open, cameraSource, show, editorTool, editorPanel, closeAfter, captureAndSave, windowSize});
    parser.addPositionalArgument("photos", "Photos to open: the first opens in the editor (in the Tessivo already running, if any).",
                                 "[PHOTO...]");
    parser.process(app);
    // Millisecond options take a whole number, 0 or more (Qt's timers refuse negative intervals and
    // a word would read as 0); anything else is reported and gives -1.
    const auto milliseconds = [&parser](const QCommandLineOption& option) {
        bool ok = false;
        const int ms = parser.value(option).toInt(&ok);
        if (ok && ms >= 0) return ms;
        std::fprintf(stderr, "tessivo: --%s needs a whole number of milliseconds, 0 or more (got '%s')\n",
                     qPrintable(option.names().first()), qPrintable(parser.value(option)));
        return -1;
    };
    const int settleMs = milliseconds(settle);
    const int closeAfterMs = parser.isSet(closeAfter) ? milliseconds(closeAfter) : 0;
    if (settleMs < 0 || closeAfterMs < 0) return 2;
    QSize requestedWindowSize;
    if (parser.isSet(windowSize)) {
        const auto match = QRegularExpression(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$")).match(parser.value(windowSize));
        if (!match.hasMatch()) {
            std::fprintf(stderr, "tessivo: --window-size needs WIDTHxHEIGHT in pixels, e.g. 1600x1000 (got '%s')\n",
                         qPrintable(parser.value(windowSize)));
            return 2;
        }
        requestedWindowSize = QSize(match.captured(1).toInt(), match.captured(2).toInt());
    }
    // ---- Photos from the desktop: a launch while Tessivo runs hands its photos to that window.
    // Runs for pictures of screens stay on their own.
    const QStringList photos = photoPathsFromArguments(parser.positionalArguments());
    InstanceChannel instance;
    const bool forPictures = parser.isSet(screenshot) || parser.isSet(stage) || parser.isSet(open) || parser.isSet(show) ||
                             parser.isSet(cameraSource) || parser.isSet(editorTool) || parser.isSet(editorPanel);
    if (!forPictures) {
        const InstanceChannel::Role role = instance.claim(photos);
        if (role == InstanceChannel::Role::handedOver) {
            std::printf("tessivo: handed over to the Tessivo already running\n");
            return 0;
        }
        if (role == InstanceChannel::Role::unanswered) {
            std::fprintf(stderr, "tessivo: a Tessivo is already running but did not answer; try again in a moment\n");
            return 1;
        }
    }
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
    // Subjects come from the foreground-instance engine chosen at start (TESSIVO_SUBJECT_ENGINE
    // forces "classical" or "model"; the model is loaded on first use, off the main thread).
    store.setSubjectRecognizer(std::make_shared<EngineSubjectRecognizer>());
    if (parser.isSet(stage)) {
        const auto requested = fromRawValue<AppStage>(parser.value(stage));
        if (!requested) {
            std::fprintf(stderr, "tessivo: unknown stage '%s'\n", qPrintable(parser.value(stage)));
            return 2;
        }
        store.setStage(*requested);
    }

    // ---- Camera: the real camera, or a file played as one.
    CaptureDeviceFactory cameraDevice = [] { return std::make_unique<QtCaptureDevice>(); };
    if (parser.isSet(cameraSource)) {
        FileCameraOptions options;
        options.path = QFileInfo(parser.value(cameraSource)).absoluteFilePath();
        cameraDevice = [options] { return std::make_unique<FileCaptureDevice>(options); };
    }
    CameraController camera(cameraDevice);

    // ---- Remote configuration: configured when its settings file names an endpoint ----
    auto remoteConfigClient = RemoteConfigClient::createDefault();
    store.setRemoteConfigurationFetcher(std::make_shared<RemoteConfigService>(remoteConfigClient.get()));
    // ---- end of remote configuration ----

    traceUserMoments(store);

    // Each save keeps its edit, so that a saved photo opens again as that edit.
    store.setSavedEdits(std::make_shared<SavedEdits>(SavedEdits::defaultDirectory()));

    // ---- The edit in progress, kept across runs (not for pictures of screens) ----
    std::unique_ptr<DraftKeeper> draft;
    if (!parser.isSet(screenshot) && !parser.isSet(stage))
        draft = std::make_unique<DraftKeeper>(&store, std::make_shared<DraftFolder>(DraftFolder::defaultDirectory()));

    QQmlApplicationEngine engine;
    if (!loadRootWindow(engine, store, &camera, draft.get())) return 1;
    if (parser.isSet(show) && !showForPicture(engine, store, parser.value(show))) return 2;
    // Keys need the window to be the active one. A window manager activates a new window itself;
    // with none (a bare X server, a kiosk) nothing would, so the window asks for the keyboard.
    if (auto* window = qobject_cast<QWindow*>(engine.rootObjects().first())) {
        if (requestedWindowSize.isValid()) window->resize(requestedWindowSize.expandedTo(window->minimumSize()));
        window->requestActivate();
    }
    // Leaving the active state drops the editor's caches; the document stays. A desktop window goes
    // inactive whenever it loses focus, which is no reason to drop work: only hidden or suspended counts.
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &store, [&store](Qt::ApplicationState state) {
        if (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended) store.releaseEditorCaches();
    });
    startWarmUp(app);
    // The kept draft is looked for in every run that keeps drafts: photos named at launch wait for
    // the look and, when a draft waits, for the user's choice. Saves cut short by a kill are tidied
    // on the way.
    if (draft) draft->lookForDraft(store.photoLibrary()->folder());
    if (parser.isSet(open)) store.importPhotoFile(parser.value(open));
    if (auto* intake = engine.rootObjects().first()->findChild<PhotoIntake*>("photoIntake")) {
        intake->openFiles(photos);
        QObject::connect(&instance, &InstanceChannel::photosReceived, intake, [&engine, intake](const QStringList& handed) {
            if (auto* window = qobject_cast<QWindow*>(engine.rootObjects().first())) {
                window->show();
                window->raise();
                window->requestActivate();
            }
            intake->openFiles(handed);
        });
    }
    // ---- end of photos from the desktop
    if (parser.isSet(screenshot)) scheduleScreenshot(engine, parser.value(screenshot), settleMs);
    if (parser.isSet(closeAfter)) scheduleClose(engine, closeAfterMs);
    if (parser.isSet(captureAndSave)) driveCaptureAndSave(engine, store, camera);
    const int code = app.exec();
    // The window is closed: an edit still open is kept for the next start.
    if (draft) draft->writeNow();
    return code;
}
