#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The developing screen's timeline: the camera frame shrinks (0–0.42 s), the print slides out
// once the frame is ready and a transition image exists (from 0.46 s, or 0.55 s when the store
// first has to supply one), settles and returns to the island, and the editor opens no earlier
// than 2.12 s after the screen appeared, polling until the photo is ready. The screen animates
// the flags; the timing, the tokens and the store calls live here, on the camera's clock.
//
// The deadline (4 s after the print began) ends the run in the camera only when nothing is on its
// way: while a capture is in flight its own watchdog decides, and an accepted photo is always
// waited for, so a photo that arrives in time is never thrown away.
#include "app/tessivo_store.h"
#include "camera_controller.h"
#include "core/tasks.h"

#include <QObject>
#include <QPointer>

namespace tessivo {



class DevelopingTimeline : public QObject {
    Q_OBJECT
    Q_PROPERTY(tessivo::TessivoStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(tessivo::CameraController* camera READ camera WRITE setCamera NOTIFY cameraChanged)
    Q_PROPERTY(int transitionImageFallbackDelayMs MEMBER transitionImageFallbackDelayMs_ NOTIFY constantsChanged)
    Q_PROPERTY(int captureCompletionTimeoutMs MEMBER captureCompletionTimeoutMs_ NOTIFY constantsChanged)
    Q_PROPERTY(int minimumDevelopingDurationMs MEMBER minimumDevelopingDurationMs_ NOTIFY constantsChanged)
    Q_PROPERTY(int printDurationMs MEMBER printDurationMs_ NOTIFY constantsChanged)
    Q_PROPERTY(bool isFrameReady READ isFrameReady NOTIFY isFrameReadyChanged)
    Q_PROPERTY(bool hasStartedPrint READ hasStartedPrint NOTIFY hasStartedPrintChanged)
    Q_PROPERTY(bool isSettling READ isSettling NOTIFY isSettlingChanged)
    Q_PROPERTY(bool isReturningToIsland READ isReturningToIsland NOTIFY isReturningToIslandChanged)
    Q_PROPERTY(bool hasScheduledEditorOpen READ hasScheduledEditorOpen NOTIFY hasScheduledEditorOpenChanged)

public:
    static constexpr qint64 frameReadyDelayMs = 460;
    static constexpr qint64 settleDelayMs = 1620;
    static constexpr qint64 islandReturnDelayMs = 1740;
    static constexpr qint64 readyPollMs = 80;
    static constexpr qint64 photoPollMs = 120;
    // However long a capture or preparation is waited for, a run ends by this time.
    static constexpr qint64 absoluteLimitMs = 40000;

    explicit DevelopingTimeline(QObject* parent = nullptr);

    TessivoStore* store() const { return store_; }
    void setStore(TessivoStore* store);
    CameraController* camera() const { return camera_; }
    void setCamera(CameraController* camera);
    bool isFrameReady() const { return isFrameReady_; }
    bool hasStartedPrint() const { return hasStartedPrint_; }
    bool isSettling() const { return isSettling_; }
    bool isReturningToIsland() const { return isReturningToIsland_; }
    bool hasScheduledEditorOpen() const { return hasScheduledEditorOpen_; }

    Q_INVOKABLE void appeared();
    Q_INVOKABLE void disappeared();
    void startPrintIfPossible();
    void scheduleEditorOpen();

signals:
    void storeChanged();
    void cameraChanged();
    void constantsChanged();
    void isFrameReadyChanged();
    void hasStartedPrintChanged();
    void isSettlingChanged();
    void isReturningToIslandChanged();
    void hasScheduledEditorOpenChanged();
    // A new run began: the screen puts its animations back to the start.
    void runStarted();

private:
    void connectStore();
    void set(bool& field, bool value, void (DevelopingTimeline::*changed)());
    void after(qint64 delayMs, std::function<void()> step);
    void tryOpenEditor(Token token, qint64 deadline);
    qint64 now() const;

    QPointer<TessivoStore> store_;
    QPointer<CameraController> camera_;
    int transitionImageFallbackDelayMs_ = 550;
    int captureCompletionTimeoutMs_ = 4000;
    int minimumDevelopingDurationMs_ = 2120;
    int printDurationMs_ = 1580;
    bool isFrameReady_ = false;
    bool hasStartedPrint_ = false;
    bool isSettling_ = false;
    bool isReturningToIsland_ = false;
    bool hasScheduledEditorOpen_ = false;
    bool isRunning_ = false;
    qint64 developingStartedAt_ = 0;
    Token animationToken_ = freshToken();
    QList<QMetaObject::Connection> connections_;
};

}  // namespace tessivo
