// SPDX-License-Identifier: GPL-3.0-or-later
// The malloc thresholds that keep large freed buffers in the process.
#include "memory.h"

#include <malloc.h>

namespace tessivo {

void keepLargeBuffersInProcess() {
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
}

}  // namespace tessivo
