#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Registration of the canvas's C++ types with QML ("Tessivo.Types").

namespace tessivo {

// Registers the canvas items and the controller; safe to call more than once.
void registerCanvasTypes();

}  // namespace tessivo
