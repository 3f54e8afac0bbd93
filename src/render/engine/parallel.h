#pragma once
// Row-band parallelism for the engine's image passes, on the engine's own thread pool.
#include <functional>

namespace tessivo::engine {

// Runs body(begin, end) over [0, count) split into contiguous bands, one per core, the calling
// thread taking the first band. Small jobs (count < minPerBand × 2) run on the calling thread.
void parallelRows(int count, const std::function<void(int begin, int end)>& body, int minPerBand = 16);

// Number of bands parallelRows uses for large jobs.
int workerCount();

}  // namespace tessivo::engine
