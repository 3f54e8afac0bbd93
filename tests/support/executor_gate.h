#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Holds a serial executor's thread so that a test decides when queued background work runs: the
// state a screen shows "until the result arrives" is looked at while the gate is closed, then the
// gate opens and the result is waited for. Without it such a test only sees that state on a machine
// slow enough for the result to lose the race.
#include "core/tasks.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace tessivo::test {

class ExecutorGate {
public:
    // Queues a job that blocks the executor's thread; returns once that job holds the thread, so
    // everything submitted afterwards waits behind it.
    explicit ExecutorGate(SerialExecutor& executor) : state_(std::make_shared<State>()) {
        executor.submit([state = state_] {
            std::unique_lock lock(state->mutex);
            state->holding = true;
            state->changed.notify_all();
            state->changed.wait(lock, [&] { return state->open; });
        });
        std::unique_lock lock(state_->mutex);
        state_->changed.wait(lock, [&] { return state_->holding; });
    }
    ~ExecutorGate() { release(); }
    ExecutorGate(const ExecutorGate&) = delete;
    ExecutorGate& operator=(const ExecutorGate&) = delete;

    // Lets the held thread go on with the work queued behind the gate.
    void release() {
        std::lock_guard lock(state_->mutex);
        state_->open = true;
        state_->changed.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool holding = false;
        bool open = false;
    };
    std::shared_ptr<State> state_;
};

}  // namespace tessivo::test
