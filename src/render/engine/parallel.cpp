// SPDX-License-Identifier: GPL-3.0-or-later
// Row-parallel loops for the engine's passes. Work is cut into more chunks than there are cores and
// handed out through an atomic counter, so that a worker which wakes late, or rows that cost more
// than others (cells computed directly, a denser part of a mask), do not leave a core idle at the end.
#include "parallel.h"

#include "core/thread_handover.h"

#include <QRunnable>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>

namespace tessivo::engine {

namespace {

// One worker's share: takes chunks until none is left, then tells the caller it is done. Written
// only before it is handed to the pool.
class Worker final : public QRunnable {
public:
    Worker(const std::function<void()>& drain, QSemaphore& done) : drain_(drain), done_(done) {
        setAutoDelete(true);
        TESSIVO_HANDED_OVER(this);
    }
    void run() override {
        TESSIVO_TAKEN_OVER(this);
        drain_();
        TESSIVO_HANDED_OVER(&done_);
        done_.release();
    }

private:
    const std::function<void()>& drain_;
    QSemaphore& done_;
};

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

// Chunks per core: enough to even out a late start, few enough that per-chunk set-up stays small.
constexpr int kChunksPerWorker = 8;

}  // namespace

int workerCount() { return std::max(1, QThread::idealThreadCount()); }

void parallelRows(int count, const std::function<void(int, int)>& body, int minPerBand) {
    if (count <= 0) return;
    minPerBand = std::max(1, minPerBand);
    const int workers = std::clamp(count / minPerBand, 1, workerCount());
    if (workers == 1) {
        body(0, count);
        return;
    }
    const int chunks = std::clamp(count / minPerBand, workers, workers * kChunksPerWorker);
    const int per = (count + chunks - 1) / chunks;
    std::atomic<int> next{0};
    const std::function<void()> drain = [&] {
        for (int begin; (begin = next.fetch_add(per, std::memory_order_relaxed)) < count;)
            body(begin, std::min(count, begin + per));
    };
    QSemaphore done;
    for (int w = 1; w < workers; ++w) enginePool().start(new Worker(drain, done));
    drain();
    done.acquire(workers - 1);
    TESSIVO_TAKEN_OVER(&done);
}

}  // namespace tessivo::engine
