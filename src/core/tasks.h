#pragma once
// The threading primitives every layer uses: request tokens, cancellation tokens, task handles,
// SerialExecutor for one-at-a-time background work, runDetached, and applyOn to hand a result back
// to an object's thread only while that object lives.
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QUuid>
#include <atomic>
#include <functional>
#include <memory>

namespace tessivo {

// A token identifies the newest request of one kind; drawing a fresh one voids older results.
using Token = QUuid;
inline Token freshToken() { return QUuid::createUuid(); }

// Shared cancellation flag handed to long renders and analyses; loops poll it.
class CancellationToken {
public:
    CancellationToken() : flag_(std::make_shared<std::atomic_bool>(false)) {}
    void cancel() const { flag_->store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return flag_->load(std::memory_order_relaxed); }
    // A token that is never cancelled, for callers that do not cancel.
    static const CancellationToken& none() {
        static const CancellationToken token;
        return token;
    }

private:
    std::shared_ptr<std::atomic_bool> flag_;
};

// Handle of a running background task: it can be cancelled, and its continuation asks whether it was.
using TaskHandle = std::shared_ptr<CancellationToken>;
inline TaskHandle makeTask() { return std::make_shared<CancellationToken>(); }
inline void cancelTask(TaskHandle& handle) {
    if (handle) handle->cancel();
    handle.reset();
}

enum class TaskPriority { userInitiated, utility, background };

// Runs one job at a time, in submission order, on its own thread.
class SerialExecutor {
public:
    explicit SerialExecutor(const QString& label);
    ~SerialExecutor();
    SerialExecutor(const SerialExecutor&) = delete;
    SerialExecutor& operator=(const SerialExecutor&) = delete;
    void submit(std::function<void()> job);
    // Blocks until every submitted job has run (tests and shutdown).
    void waitForIdle();
    const QString& label() const { return label_; }

private:
    QString label_;
    QThreadPool pool_;
};

// Runs a one-off job on the global pool at the given priority.
void runDetached(TaskPriority priority, std::function<void()> job);

// Runs fn on the thread of `context` (the main thread for the store) unless the context is gone.
template <typename Fn>
void applyOn(QObject* context, Fn&& fn) {
    QPointer<QObject> guard(context);
    QMetaObject::invokeMethod(
        context,
        [guard, fn = std::forward<Fn>(fn)]() mutable {
            if (guard) fn();
        },
        Qt::QueuedConnection);
}

// Runs fn on the context's thread after the delay, unless the context is gone by then.
template <typename Fn>
void afterDelay(QObject* context, int milliseconds, Fn&& fn) {
    QTimer::singleShot(milliseconds, context, std::forward<Fn>(fn));
}

}  // namespace tessivo
