// SPDX-License-Identifier: GPL-3.0-or-later
// The resources library holds only Qt resources; this file gives the library a translation unit.
namespace tessivo::resources {
int anchor() { return 0; }
}  // namespace tessivo::resources
