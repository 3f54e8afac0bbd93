#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Segmora's console lines ("[Segmora] …", "[SAM2] …", "[FastSAM] …").
#include <QString>
#include <atomic>

namespace segmora {

// Writes one line to the console (stderr).
void consoleLine(const QString& line);

// Informational diagnostics (shapes, layouts, conversions) are written only when this switch is on;
// timing lines and warnings always are. Off unless SEGMORA_VERBOSE is set in the environment.
extern std::atomic<bool> verboseDiagnostics;
void verboseLine(const QString& line);

// Whole milliseconds (fraction dropped) since `startNanos` of a monotonic clock.
qint64 elapsedMs(qint64 startNanos, qint64 endNanos);
qint64 monotonicNanos();

}  // namespace segmora
