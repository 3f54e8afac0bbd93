// SPDX-License-Identifier: GPL-3.0-or-later
// Trace marks of the moments a user waits between, and the capture-and-save driver.
#include "user_waits.h"

#include "app/tessivo_store.h"
#include "camera/camera_controller.h"
#include "core/log.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace tessivo {

namespace {

// A press and release at a point of the window, delivered as the window system's would be.
void tap(QQuickWindow* window, QPointF at) {
    // The events carry the window-local point and its global position, as a real click would.
    const QPointF global = window->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &release);
}

// A depth-first search by objectName through the item tree; the first match wins.
QQuickItem* findItem(QQuickItem* root, const QString& name) {
    if (root->objectName() == name) return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* hit = findItem(child, name)) return hit;
    return nullptr;
}

// Exit code 3 ends the event loop; returning void lets callers write "return fail(...)".
void fail(const char* what) {
    std::fprintf(stderr, "tessivo: capture and save: %s\n", what);
    QCoreApplication::exit(3);
}

}  // namespace

void traceUserMoments(TessivoStore& store) {
    // The store is the context object, so these connections go when the store is destroyed.
    QObject::connect(&store, &TessivoStore::stageChanged, &store, [&store] {
        QString name = rawValue(store.stage());
        // Only the first letter is upper-cased, so a raw value "editor" is marked as
        // "StageEditor".
        if (!name.isEmpty()) name[0] = name[0].toUpper();
        signpostEvent(("Stage" + name).toUtf8().constData());
    });
    QObject::connect(&store, &TessivoStore::isSavingImageChanged, &store, [&store] {
        // Only the start is marked; the change back to not saving is ignored.
        if (store.isSavingImage()) signpostEvent("SaveStarted");
    });
}

void driveCaptureAndSave(QQmlApplicationEngine& engine, TessivoStore& store, CameraController& camera) {
    auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window) return fail("no window");
    constexpr int reactionMs = 400;   // seeing a moment, then tapping
    constexpr int stepLimitMs = 60000;
    // The steps run in order: shutter, save, close, done. The state is shared through a shared_ptr
    // because the lambdas outlive this function.
    enum class Step { shutter, save, close, done };
    struct State {
        Step step = Step::shutter;
        bool waiting = false;  // a tap is on its way
        QTimer limit;
    };
    auto state = std::make_shared<State>();
    state->limit.setSingleShot(true);
    state->limit.setInterval(stepLimitMs);
    // The one-minute limit covers a single step; next restarts it each time the step advances.
    QObject::connect(&state->limit, &QTimer::timeout, window, [] { fail("a step did not come within a minute"); });
    state->limit.start();
    const auto next = [state](Step step) {
        state->step = step;
        state->waiting = false;
        state->limit.start();
    };

    // The camera is live: the first frames after the camera stage appeared.
    QObject::connect(&camera, &CameraController::liveFrameChanged, window, [=, &store, &camera] {
        // waiting stops a stream of live frames from scheduling more than one tap during the
        // reaction pause.
        if (state->waiting || store.stage() != AppStage::camera || !camera.isReady() || !camera.isCaptureReady()) return;
        if (state->step == Step::shutter) {
            state->waiting = true;
            QTimer::singleShot(reactionMs, window, [=] {
                // The step advances before the tap, because sendEvent delivers synchronously and
                // anything the tap sets off must already see the new step.
                next(Step::save);
                tap(window, QPointF(196.5, 731.5));
            });
        } else if (state->step == Step::close) {
            state->waiting = true;
            QTimer::singleShot(reactionMs, window, [=] {
                next(Step::done);
                // The limit stops so that no timeout fires while the window closes.
                state->limit.stop();
                window->close();
            });
        }
    });
    // The editor shows the subject in colour (or has found none after a while).
    const auto pressSave = [=] {
        // The save button is looked up at tap time, by objectName.
        QQuickItem* button = findItem(window->contentItem(), QStringLiteral("saveButton"));
        if (!button) return fail("no save button");
        next(Step::close);
        tap(window, button->mapToScene(QPointF(button->width() / 2, button->height() / 2)));
    };
    QObject::connect(&store, &TessivoStore::editorPreviewImageChanged, window, [=, &store] {
        // A non-null subject mask is the sign that the editor has found the subject.
        if (state->waiting || state->step != Step::save || store.stage() != AppStage::editor || store.subjectMask().isNull()) return;
        state->waiting = true;
        QTimer::singleShot(reactionMs, window, pressSave);
    });
    QObject::connect(&store, &TessivoStore::stageChanged, window, [=, &store] {
        if (store.stage() != AppStage::editor || state->step != Step::save) return;
        // If no subject has appeared 10 s after the editor opens, save is pressed anyway, unless
        // that step was already taken or a tap is pending.
        QTimer::singleShot(10000, window, [=] {
            if (state->step == Step::save && !state->waiting) pressSave();
        });
    });
}

}  // namespace tessivo
