// SPDX-License-Identifier: GPL-3.0-or-later
// Segmora's console output: plain lines to stderr, verbose lines only with SEGMORA_VERBOSE set, and
// the monotonic clock the sessions time themselves with.
#include "segmentation/segmora/console.h"

#include <QElapsedTimer>
#include <cstdio>

namespace segmora {

std::atomic<bool> verboseDiagnostics{!qEnvironmentVariableIsEmpty("SEGMORA_VERBOSE")};

void consoleLine(const QString& line) {
    const QByteArray bytes = line.toUtf8();
    std::fprintf(stderr, "%s\n", bytes.constData());
}

void verboseLine(const QString& line) {
    if (verboseDiagnostics.load(std::memory_order_relaxed)) consoleLine(line);
}

qint64 monotonicNanos() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.nsecsElapsed();
}

qint64 elapsedMs(qint64 startNanos, qint64 endNanos) { return (endNanos - startNanos) / 1000000; }

}  // namespace segmora
