#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// A blocking call on another object's thread, marked for ThreadSanitizer. Qt's blocking queued
// calls wait on a semaphore inside Qt, which the sanitizer cannot see; runOnAndWait carries the
// hand-over explicitly (its implementation shares the queued job of tasks.cpp).
#include <QObject>
#include <functional>

namespace tessivo {

// Runs job on the thread of `context` and returns when it has run: everything before the call
// happens before the job, and the job before the return. On the context's own thread the job runs
// at once; another thread must be running an event loop.
void runOnAndWait(QObject* context, std::function<void()> job);

}  // namespace tessivo
