#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Process-wide memory tuning for a program that makes and drops large image buffers on every
// render.

namespace tessivo {

// Photos, masks and model outputs are large buffers made and dropped on every render. Keeps freed
// memory in the process instead of returning it to the system and faulting it back in on the
// next render. Called once at start by the app and the benchmarks that stand for it.
void keepLargeBuffersInProcess();

}  // namespace tessivo
