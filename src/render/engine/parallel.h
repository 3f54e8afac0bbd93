#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Row-band parallelism for the engine's image passes, on the engine's own thread pool.
#include <functional>

namespace tessivo::engine {

// Runs body(begin, end) over [0, count) split into contiguous chunks of at least minPerBand items,
// which the calling thread and the engine's workers take in turn until none is left; body may thus
// be called several times per thread, with any sub-range. Small jobs (count < minPerBand × 2) run
// on the calling thread in one call.
void parallelRows(int count, const std::function<void(int begin, int end)>& body, int minPerBand = 16);

// Number of threads parallelRows uses for large jobs.
int workerCount();

}  // namespace tessivo::engine
