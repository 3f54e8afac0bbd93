// The engine's thread pool and the band splitting of parallelRows; the calling thread takes the
// first band and waits for the rest.
#include "parallel.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <algorithm>

namespace tessivo::engine {

namespace {

// The engine's own pool, so that image passes never wait behind unrelated background jobs.
QThreadPool& enginePool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *pool;
}

}  // namespace

int workerCount() { return std::max(1, QThread::idealThreadCount()); }

void parallelRows(int count, const std::function<void(int, int)>& body, int minPerBand) {
    if (count <= 0) return;
    const int bands = std::clamp(count / std::max(1, minPerBand), 1, workerCount());
    if (bands == 1) {
        body(0, count);
        return;
    }
    QSemaphore done;
    const int per = (count + bands - 1) / bands;
    for (int b = 1; b < bands; ++b) {
        const int begin = b * per, end = std::min(count, begin + per);
        if (begin >= end) {
            done.release();
            continue;
        }
        enginePool().start([&body, &done, begin, end] {
            body(begin, end);
            done.release();
        });
    }
    body(0, std::min(count, per));
    done.acquire(bands - 1);
}

}  // namespace tessivo::engine
