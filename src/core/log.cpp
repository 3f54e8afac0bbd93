// SPDX-License-Identifier: GPL-3.0-or-later
// The log channel's name, and the in-memory Chrome trace sink that collects intervals and writes
// them once when the process ends.
#include "log.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace tessivo {

namespace {

QByteArray channelName() {
    QByteArray bundle = QCoreApplication::organizationDomain().toUtf8();
    if (bundle.isEmpty()) bundle = "com.tessivo.app";
    return bundle + ".PhotoPipeline";
}

qint64 nowMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// Chrome trace events, collected in memory and written as one JSON array.
//
// The sink lives until the process ends and is never destroyed: it is written by an exit handler,
// and intervals may still end on other threads or in other static destructors while the process
// exits. (A function-local static sink whose constructor registered the handler would be destroyed
// before the handler ran, which then wrote through freed memory.)
class TraceSink {
public:
    static TraceSink& instance() {
        static TraceSink* const sink = [] {
            auto* created = new TraceSink();
            if (created->enabled()) std::atexit([] { TraceSink::instance().flush(); });
            return created;
        }();
        return *sink;
    }
    bool enabled() const { return !path_.isEmpty(); }
    void add(const char* name, char phase, qint64 start, qint64 duration) {
        if (!enabled()) return;
        const auto tid = reinterpret_cast<quintptr>(QThread::currentThreadId());
        QByteArray event = "{\"name\":\"" + QByteArray(name) + "\",\"cat\":\"PhotoPipeline\",\"ph\":\"" + phase +
                           "\",\"ts\":" + QByteArray::number(start) + ",\"pid\":1,\"tid\":" +
                           QByteArray::number(tid % 100000);
        if (phase == 'X') event += ",\"dur\":" + QByteArray::number(duration);
        if (phase == 'i') event += ",\"s\":\"p\"";
        event += "}";
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
    }
    void flush() {
        std::lock_guard lock(mutex_);
        if (!enabled()) return;
        QFile file(path_);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
        file.write("[\n");
        for (size_t i = 0; i < events_.size(); ++i) {
            file.write(events_[i]);
            file.write(i + 1 < events_.size() ? ",\n" : "\n");
        }
        file.write("]\n");
    }

private:
    TraceSink() : path_(qEnvironmentVariable("TESSIVO_TRACE")) {}
    QString path_;
    std::mutex mutex_;  // a pthread mutex, which ThreadSanitizer sees (Qt's own locks it cannot)
    std::vector<QByteArray> events_;
};

}  // namespace

const QLoggingCategory& pipelineLog() {
    static const QByteArray name = channelName();
    static const QLoggingCategory category(name.constData(), QtWarningMsg);
    return category;
}

NamedInterval::NamedInterval(const char* name) : name_(name), startMicros_(nowMicros()) {}

NamedInterval::~NamedInterval() { end(); }

void NamedInterval::end() {
    if (!open_) return;
    open_ = false;
    const qint64 duration = nowMicros() - startMicros_;
    qCDebug(pipelineLog).noquote() << name_ << QString::number(duration / 1000.0, 'f', 2) + " ms";
    TraceSink::instance().add(name_, 'X', startMicros_, duration);
}

void signpostEvent(const char* name) {
    qCDebug(pipelineLog).noquote() << "event" << name;
    TraceSink::instance().add(name, 'i', nowMicros(), 0);
}

void flushTrace() { TraceSink::instance().flush(); }

}  // namespace tessivo
