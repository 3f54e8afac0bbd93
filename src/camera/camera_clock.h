#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Time for the camera: a monotonic clock in milliseconds and delayed steps run on the thread of a
// given object. The app uses the system clock; tests use the manual clock and move time by hand,
// so that waits of seconds (capture deadlines, watchdogs, developing) are tested without sleeping.
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tessivo {

class CameraClock {
public:
    virtual ~CameraClock() = default;
    // Milliseconds since the clock began; never goes back.
    virtual qint64 nowMs() const = 0;
    // Runs `step` on the thread of `context` after `delayMs`, unless the context is gone by then.
    // May be called from any thread.
    virtual void schedule(QObject* context, qint64 delayMs, std::function<void()> step) = 0;

    // The clock of the running app (QElapsedTimer and QTimer).
    static std::shared_ptr<CameraClock> system();
};

// A clock that moves only when told. advance() runs every step that falls due, in order of due
// time (then of scheduling), each on its context's thread; it returns when they have all run.
// Work those steps hand to other queues is not waited for.
class ManualCameraClock : public CameraClock {
public:
    qint64 nowMs() const override;
    void schedule(QObject* context, qint64 delayMs, std::function<void()> step) override;
    void advance(qint64 ms);
    // Steps still waiting to fall due.
    int pendingSteps() const;

private:
    struct Step {
        qint64 due;
        quint64 order;
        QPointer<QObject> context;
        std::function<void()> run;
    };
    mutable std::mutex mutex_;
    qint64 now_ = 0;
    quint64 nextOrder_ = 0;
    std::vector<Step> steps_;
};

}  // namespace tessivo
