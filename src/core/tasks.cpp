// SPDX-License-Identifier: GPL-3.0-or-later
// SerialExecutor's job queue on Qt's thread pool, detached runs, blocking calls on another thread,
// and the happens-before marks that let ThreadSanitizer see Qt's hand-overs.
#include "tasks.h"

#include "blocking_call.h"
#include "thread_handover.h"

#include <QRunnable>
#include <QThread>

// Under ThreadSanitizer, Qt (not built with it) hands jobs to pool threads through its own
// futex-based locks, which the sanitizer cannot see. Each job therefore carries an explicit
// happens-before edge: everything before submit() happens before the job runs, and the job
// happens before waitForIdle() returns.
// (TESSIVO_HANDED_OVER / TESSIVO_TAKEN_OVER, thread_handover.h).
#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
#define TESSIVO_IGNORE_ACCESSES_BEGIN() __tsan_ignore_thread_begin()
#define TESSIVO_IGNORE_ACCESSES_END() __tsan_ignore_thread_end()
#else
#define TESSIVO_IGNORE_ACCESSES_BEGIN() ((void)0)
#define TESSIVO_IGNORE_ACCESSES_END() ((void)0)
#endif

namespace tessivo {

namespace {

// A pool job that owns its function (so it is written only before submission) and announces its
// start and end to the sanitizer.
class Job final : public QRunnable {
public:
    Job(std::function<void()> job, const void* done) : job_(std::move(job)), done_(done) {
        setAutoDelete(true);
        TESSIVO_HANDED_OVER(this);
    }
    void run() override {
        TESSIVO_TAKEN_OVER(this);
        job_();
        job_ = nullptr;  // what the job holds goes before its end is announced
        if (done_) TESSIVO_HANDED_OVER(done_);
    }

private:
    std::function<void()> job_;
    const void* done_;
};

// A job queued for another thread. Written only before it is announced; it takes the hand-over
// before it runs, hands back what it did when it ends, and takes that before it is destroyed: Qt
// may destroy the call on either thread (the poster's when the job has already run), or without
// running it when its context died.
class QueuedJob {
public:
    explicit QueuedJob(std::function<void()> job) : job_(std::move(job)) { TESSIVO_HANDED_OVER(this); }
    ~QueuedJob() { TESSIVO_TAKEN_OVER(this); }
    QueuedJob(const QueuedJob&) = delete;
    QueuedJob& operator=(const QueuedJob&) = delete;
    void run() {
        TESSIVO_TAKEN_OVER(this);
        job_();
        TESSIVO_HANDED_OVER(this);
    }

private:
    std::function<void()> job_;
};

}  // namespace

void detail::post(QObject* context, std::function<void()> job) {
    auto queued = std::make_shared<QueuedJob>(std::move(job));
    // Qt stores the guard and the call for the receiving thread here, and publishes them through
    // its own atomics; the sanitizer, which sees neither, would take them for races.
    TESSIVO_IGNORE_ACCESSES_BEGIN();
    QMetaObject::invokeMethod(
        context,
        [guard = QPointer<QObject>(context), queued = std::move(queued)] {
            if (guard) queued->run();
        },
        Qt::QueuedConnection);
    TESSIVO_IGNORE_ACCESSES_END();
}

void runOnAndWait(QObject* context, std::function<void()> job) {
    if (context->thread() == QThread::currentThread()) {  // a blocking queued call here would never return
        job();
        return;
    }
    QueuedJob queued(std::move(job));
    TESSIVO_IGNORE_ACCESSES_BEGIN();  // Qt's own copy of the call, published through its atomics
    QMetaObject::invokeMethod(context, [&queued] { queued.run(); }, Qt::BlockingQueuedConnection);
    TESSIVO_IGNORE_ACCESSES_END();
}

SerialExecutor::SerialExecutor(const QString& label) : label_(label) {
    pool_.setMaxThreadCount(1);
    pool_.setObjectName(label);
    pool_.setExpiryTimeout(-1);
}

SerialExecutor::~SerialExecutor() { waitForIdle(); }

void SerialExecutor::submit(std::function<void()> job) { pool_.start(new Job(std::move(job), this)); }

void SerialExecutor::waitForIdle() {
    pool_.waitForDone();
    TESSIVO_TAKEN_OVER(this);
}

void runDetached(TaskPriority priority, std::function<void()> job) {
    const int queuePriority = priority == TaskPriority::userInitiated ? 2 : priority == TaskPriority::utility ? 1 : 0;
    const QThread::Priority threadPriority = priority == TaskPriority::userInitiated ? QThread::NormalPriority
                                             : priority == TaskPriority::utility ? QThread::LowPriority
                                                                                  : QThread::LowestPriority;
    QThreadPool::globalInstance()->start(new Job(
                                             [job = std::move(job), threadPriority] {
                                                 QThread::currentThread()->setPriority(threadPriority);
                                                 job();
                                                 QThread::currentThread()->setPriority(QThread::NormalPriority);
                                             },
                                             nullptr),
                                         queuePriority);
}

}  // namespace tessivo
