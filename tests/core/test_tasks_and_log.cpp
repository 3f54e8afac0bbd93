// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the threading primitives (serial order, results for a context that is gone,
// cancellation, detached runs, blocking calls) and of the Chrome trace output.
#include "core/blocking_call.h"
#include "core/log.h"
#include "core/tasks.h"
#include "test_support.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

using namespace tessivo;
using namespace std::chrono_literals;

TEST(SerialExecutor, RunsJobsOneAtATimeInOrder) {
    SerialExecutor executor("test");
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<int> maxRunning{0};
    for (int i = 0; i < 20; ++i) {
        executor.submit([&, i] {
            maxRunning = std::max(maxRunning.load(), ++running);
            QThread::usleep(200);
            {
                std::lock_guard lock(mutex);
                order.push_back(i);
            }
            --running;
        });
    }
    executor.waitForIdle();
    ASSERT_EQ(order.size(), 20u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(order[i], i);
    EXPECT_EQ(maxRunning.load(), 1);
}

TEST(Tasks, ResultsAreNotAppliedToAContextThatIsGone) {
    auto* context = new QObject;
    bool applied = false;
    applyOn(context, [&] { applied = true; });
    delete context;
    tessivo::test::spin(20ms);
    EXPECT_FALSE(applied);

    QObject alive;
    applyOn(&alive, [&] { applied = true; });
    EXPECT_FALSE(applied);  // queued, not immediate
    EXPECT_TRUE(tessivo::test::waitUntil([&] { return applied; }));
}

TEST(Tasks, CancellingAHandleIsSeenByTheWorkAndClearsIt) {
    TaskHandle handle = makeTask();
    const TaskHandle seenByWork = handle;
    EXPECT_FALSE(seenByWork->isCancelled());
    cancelTask(handle);
    EXPECT_FALSE(handle);
    EXPECT_TRUE(seenByWork->isCancelled());
    EXPECT_NE(freshToken(), freshToken());
    EXPECT_FALSE(CancellationToken::none().isCancelled());
}

TEST(Tasks, DetachedWorkRunsOffTheCallingThread) {
    std::atomic<bool> offMain{false}, done{false};
    const auto* main = QThread::currentThread();
    runDetached(TaskPriority::utility, [&] {
        offMain = QThread::currentThread() != main;
        done = true;
    });
    ASSERT_TRUE(tessivo::test::waitUntil([&] { return done.load(); }));
    EXPECT_TRUE(offMain);
}

// Workers hand their results to the main thread through Qt's queue: what a worker wrote before it
// posted is whole when the main thread reads it. Nothing else orders the two threads here, so under
// ThreadSanitizer a hand-over the sanitizer cannot see is reported as a race.
TEST(Tasks, ResultsPostedFromWorkersArriveWholeOnTheMainThread) {
    struct Result {
        int index = -1;
        std::vector<int> values;
        QImage image;
    };
    constexpr int jobs = 40;
    const auto* main = QThread::currentThread();
    std::vector<int> received;
    bool allOnMain = true;
    for (int i = 0; i < jobs; ++i) {
        runDetached(TaskPriority::utility, [&, i] {
            auto result = std::make_shared<Result>();
            result->index = i;
            result->values.assign(64, i);
            result->image = QImage(8, 8, QImage::Format_ARGB32);
            result->image.fill(QColor(i, 0, 0));
            postToMain([&, result] {
                allOnMain = allOnMain && QThread::currentThread() == main;
                const bool whole = std::all_of(result->values.begin(), result->values.end(),
                                               [&](int v) { return v == result->index; }) &&
                                   qRed(result->image.pixel(7, 7)) == result->index;
                received.push_back(whole ? result->index : -1);
            });
        });
    }
    ASSERT_TRUE(tessivo::test::waitUntil([&] { return int(received.size()) == jobs; }));
    EXPECT_TRUE(allOnMain);
    std::sort(received.begin(), received.end());
    for (int i = 0; i < jobs; ++i) EXPECT_EQ(received[i], i);
}

// A blocking call runs on the context's thread and returns after it: what the job wrote is there
// when the caller reads it. Called on the context's own thread it runs at once instead of waiting
// for itself.
TEST(Tasks, BlockingCallRunsOnTheContextsThreadAndReturnsAfterIt) {
    QThread thread;
    QObject remote;
    remote.moveToThread(&thread);
    thread.start();
    const QThread* ranOn = nullptr;
    std::vector<int> written;
    runOnAndWait(&remote, [&] {
        ranOn = QThread::currentThread();
        written.assign(32, 7);
    });
    EXPECT_EQ(ranOn, &thread);
    EXPECT_EQ(written, std::vector<int>(32, 7));

    QObject local;
    runOnAndWait(&local, [&] { ranOn = QThread::currentThread(); });
    EXPECT_EQ(ranOn, QThread::currentThread());
    thread.quit();
    thread.wait();
}

TEST(NamedInterval, WritesChromeTraceEvents) {
    // The trace file is chosen once per process, so this test sets it before any interval, once
    // for all repetitions of the test; each flush writes every event so far.
    static const QTemporaryDir dir;
    const QString path = dir.filePath("trace.json");
    qputenv("TESSIVO_TRACE", path.toUtf8());
    {
        NamedInterval interval("PreviewRender");
        QThread::msleep(2);
    }
    signpostEvent("MemoryWarning");
    flushTrace();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonArray all = QJsonDocument::fromJson(file.readAll()).array();
    ASSERT_GE(all.size(), 2);
    ASSERT_EQ(all.size() % 2, 0);
    const QJsonObject interval = all[all.size() - 2].toObject(), instant = all[all.size() - 1].toObject();
    EXPECT_EQ(interval.value("name").toString(), "PreviewRender");
    EXPECT_EQ(interval.value("ph").toString(), "X");
    EXPECT_GE(interval.value("dur").toDouble(), 1500);
    EXPECT_EQ(instant.value("name").toString(), "MemoryWarning");
    EXPECT_EQ(instant.value("ph").toString(), "i");
    EXPECT_TRUE(QString(pipelineLog().categoryName()).endsWith(".PhotoPipeline"));
}
