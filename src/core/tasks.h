#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The threading primitives every layer uses: request tokens, cancellation tokens, task handles,
// SerialExecutor for one-at-a-time background work, runDetached, and applyOn / postToMain to hand a
// result back to an object's thread (the main thread) only while that object lives.
#include <QCoreApplication>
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

namespace detail {
// Queues job on the thread of context; it runs there only if the context still exists then.
// Under ThreadSanitizer the hand-over is announced to the sanitizer (Qt queues the call through
// locks it cannot see): what the calling thread did before happens before the job.
void post(QObject* context, std::function<void()> job);
}  // namespace detail

// Runs fn on the thread of `context` unless the context is gone by the time fn would run.
// `context` must be alive when applyOn is called: call it on the context's own thread, or name an
// object that outlives the calling thread's work (the application; an object that joins its
// workers before it dies). From a worker, a result for an object that may die at any moment goes
// through postToMain with a QPointer made on the main thread and tested inside fn.
template <typename Fn>
void applyOn(QObject* context, Fn&& fn) {
    detail::post(context, std::function<void()>(std::forward<Fn>(fn)));
}

// Runs fn on the main thread (the application's), from any thread.
template <typename Fn>
void postToMain(Fn&& fn) {
    applyOn(QCoreApplication::instance(), std::forward<Fn>(fn));
}

// Runs fn on the context's thread after the delay, unless the context is gone by then.
template <typename Fn>
void afterDelay(QObject* context, int milliseconds, Fn&& fn) {
    QTimer::singleShot(milliseconds, context, std::forward<Fn>(fn));
}

}  // namespace tessivo
