// SPDX-License-Identifier: GPL-3.0-or-later
// The system camera clock and the manual clock of the tests.
#include "camera_clock.h"

#include "core/blocking_call.h"
#include "core/tasks.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <algorithm>

namespace tessivo {

namespace {

// nowMs counts from the clock's construction on a monotonic QElapsedTimer.
class SystemCameraClock : public CameraClock {
public:
    SystemCameraClock() { timer_.start(); }
    qint64 nowMs() const override { return timer_.elapsed(); }
    void schedule(QObject* context, qint64 delayMs, std::function<void()> step) override {
        if (!context) return;
        // QTimer takes an int, so the delay is clamped to 0…INT_MAX; negative delays run as soon
        // as possible.
        const int delay = int(std::clamp<qint64>(delayMs, 0, std::numeric_limits<int>::max()));
        if (context->thread() == QThread::currentThread()) {
            // With the context as receiver, Qt drops the step if the context is destroyed first.
            QTimer::singleShot(delay, context, std::move(step));
            return;
        }
        // A timer must be started on the thread that runs it.
        applyOn(context, [context, delay, step = std::move(step)] { QTimer::singleShot(delay, context, step); });
    }

private:
    QElapsedTimer timer_;
};

}  // namespace

std::shared_ptr<CameraClock> CameraClock::system() {
    // Only one system clock exists; it is built on the first call, and the function-local static
    // makes that safe from any thread.
    static const std::shared_ptr<CameraClock> clock = std::make_shared<SystemCameraClock>();
    return clock;
}

qint64 ManualCameraClock::nowMs() const {
    std::lock_guard lock(mutex_);
    return now_;
}

void ManualCameraClock::schedule(QObject* context, qint64 delayMs, std::function<void()> step) {
    if (!context) return;
    std::lock_guard lock(mutex_);
    // The order counter breaks ties between steps that fall due at the same time; negative delays
    // count as zero.
    steps_.push_back({now_ + std::max<qint64>(0, delayMs), nextOrder_++, QPointer<QObject>(context), std::move(step)});
}

int ManualCameraClock::pendingSteps() const {
    std::lock_guard lock(mutex_);
    return int(steps_.size());
}

// The lock is released while a step runs, so a step may schedule more. Any step due by the target
// also runs in this call. For example, at now 0 with steps due at 100 and 50, advance(120) runs
// 50, then 100, and ends at 120.
void ManualCameraClock::advance(qint64 ms) {
    qint64 target;
    {
        std::lock_guard lock(mutex_);
        target = now_ + std::max<qint64>(0, ms);
    }
    for (;;) {
        Step step;
        {
            std::lock_guard lock(mutex_);
            auto next = std::min_element(steps_.begin(), steps_.end(), [](const Step& a, const Step& b) {
                return a.due != b.due ? a.due < b.due : a.order < b.order;
            });
            if (next == steps_.end() || next->due > target) break;
            step = std::move(*next);
            steps_.erase(next);
            // now_ is set to the step's due time before it runs, so nowMs() inside the step reads
            // that time.
            now_ = std::max(now_, step.due);
        }
        QObject* context = step.context.data();
        // A step whose context is gone is dropped without running.
        if (!context) continue;
        runOnAndWait(context, step.run);
    }
    std::lock_guard lock(mutex_);
    now_ = target;
}

}  // namespace tessivo
