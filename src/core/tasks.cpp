#include "tasks.h"

#include <QThread>

namespace tessivo {

SerialExecutor::SerialExecutor(const QString& label) : label_(label) {
    pool_.setMaxThreadCount(1);
    pool_.setObjectName(label);
    pool_.setExpiryTimeout(-1);
}

SerialExecutor::~SerialExecutor() { pool_.waitForDone(); }

void SerialExecutor::submit(std::function<void()> job) { pool_.start(std::move(job)); }

void SerialExecutor::waitForIdle() { pool_.waitForDone(); }

void runDetached(TaskPriority priority, std::function<void()> job) {
    const int queuePriority = priority == TaskPriority::userInitiated ? 2 : priority == TaskPriority::utility ? 1 : 0;
    const QThread::Priority threadPriority = priority == TaskPriority::userInitiated ? QThread::NormalPriority
                                             : priority == TaskPriority::utility ? QThread::LowPriority
                                                                                  : QThread::LowestPriority;
    QThreadPool::globalInstance()->start(
        [job = std::move(job), threadPriority] {
            QThread::currentThread()->setPriority(threadPriority);
            job();
            QThread::currentThread()->setPriority(QThread::NormalPriority);
        },
        queuePriority);
}

}  // namespace tessivo
