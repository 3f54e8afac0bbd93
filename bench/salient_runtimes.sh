#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The salient-object network's two runtimes side by side: each runtime's load and runs (see
# bench_salient_model.cpp) in a process of its own under /usr/bin/time, for its peak memory, the
# runtimes taken in turn for ROUNDS rounds, each line with the load average when it started.
# The machine's other work shows in the figures: repeat when the load average is high.
# Usage: bench/salient_runtimes.sh [BUILD_DIR] [ROUNDS]   (BUILD_DIR: build by default; ROUNDS: 3)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
rounds="${2:-3}"
cmake --build "$build" --target bench_salient_model tessivo_salient_torch tessivo_salient_model -j2 >/dev/null
for round in $(seq "$rounds"); do
  for runtime in Torch OpenCV; do
    for filter in "Load/$runtime" "Run/$runtime/"; do
      load="$(cut -d' ' -f1 /proc/loadavg)"
      /usr/bin/time -f "peak %M KB" -o /tmp/salient_runtimes.$$ "$build/bench/bench_salient_model" --benchmark_filter="$filter" 2>/dev/null |
        awk -v r="$round" -v l="$load" '/^BM_/ {printf "round %s  load %-5s %-62s %8s ms\n", r, l, $1, $2}'
      echo "round $round  load $load $filter: $(cat /tmp/salient_runtimes.$$)"
    done
  done
done
rm -f /tmp/salient_runtimes.$$
