#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The pipeline's logging and timing: the one log channel, and NamedInterval, which records a named
// interval in the log and, with TESSIVO_TRACE set, in a Chrome trace file. Used across the render,
// store and camera code.
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QString>

namespace tessivo {

// The pipeline's one log channel: "<bundle identifier>.PhotoPipeline".
const QLoggingCategory& pipelineLog();

// Records one named timing interval on the pipeline channel (debug level) and, when the
// environment variable TESSIVO_TRACE names a file, as a complete event of a Chrome trace.
class NamedInterval {
public:
    explicit NamedInterval(const char* name);
    ~NamedInterval();
    NamedInterval(const NamedInterval&) = delete;
    NamedInterval& operator=(const NamedInterval&) = delete;
    // Ends the interval early; the destructor then does nothing.
    void end();

private:
    const char* name_;
    qint64 startMicros_;
    bool open_ = true;
};

// Records a single instant event ("MemoryWarning").
void signpostEvent(const char* name);

// Writes out any buffered trace events (also done at process exit).
void flushTrace();

}  // namespace tessivo
