// SerialExecutor's job queue on Qt's thread pool, detached runs, and the happens-before marks that
// let ThreadSanitizer see Qt's hand-overs.
#include "tasks.h"

#include <QRunnable>
#include <QThread>

// Under ThreadSanitizer, Qt (not built with it) hands jobs to pool threads through its own
// futex-based locks, which the sanitizer cannot see. Each job therefore carries an explicit
// happens-before edge: everything before submit() happens before the job runs, and the job
// happens before waitForIdle() returns.
#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#define TESSIVO_HAPPENS_BEFORE(address) __tsan_release(const_cast<void*>(static_cast<const void*>(address)))
#define TESSIVO_HAPPENS_AFTER(address) __tsan_acquire(const_cast<void*>(static_cast<const void*>(address)))
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
#define TESSIVO_IGNORE_ACCESSES_BEGIN() __tsan_ignore_thread_begin()
#define TESSIVO_IGNORE_ACCESSES_END() __tsan_ignore_thread_end()
#else
#define TESSIVO_HAPPENS_BEFORE(address) ((void)(address))
#define TESSIVO_HAPPENS_AFTER(address) ((void)(address))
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
        TESSIVO_HAPPENS_BEFORE(this);
    }
    void run() override {
        TESSIVO_HAPPENS_AFTER(this);
        job_();
        job_ = nullptr;  // what the job holds goes before its end is announced
        if (done_) TESSIVO_HAPPENS_BEFORE(done_);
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
    explicit QueuedJob(std::function<void()> job) : job_(std::move(job)) { TESSIVO_HAPPENS_BEFORE(this); }
    ~QueuedJob() { TESSIVO_HAPPENS_AFTER(this); }
    QueuedJob(const QueuedJob&) = delete;
    QueuedJob& operator=(const QueuedJob&) = delete;
    void run() {
        TESSIVO_HAPPENS_AFTER(this);
        job_();
        TESSIVO_HAPPENS_BEFORE(this);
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

SerialExecutor::SerialExecutor(const QString& label) : label_(label) {
    pool_.setMaxThreadCount(1);
    pool_.setObjectName(label);
    pool_.setExpiryTimeout(-1);
}

SerialExecutor::~SerialExecutor() { waitForIdle(); }

void SerialExecutor::submit(std::function<void()> job) { pool_.start(new Job(std::move(job), this)); }

void SerialExecutor::waitForIdle() {
    pool_.waitForDone();
    TESSIVO_HAPPENS_AFTER(this);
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
