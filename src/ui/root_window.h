#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Loading the app's root window: registering the C++ types QML uses, installing the image
// providers, and creating the window over the store and the camera controller.
#include <QQmlApplicationEngine>

namespace tessivo {

class TessivoStore;
class CameraController;
class DraftKeeper;

// Registers the C++ types the screens use with QML ("Tessivo.Types"); safe to call more than once.
void registerQmlTypes();

// Registers the C++ types the screens use, installs the image providers and loads the root
// window over the store and the camera controller. Without a controller the window gets one
// whose camera is unavailable (tests of screens that do not need a camera). False when the window
// could not be created. `draft` (a DraftKeeper) offers the edit kept from the last run; none: no offer.
bool loadRootWindow(QQmlApplicationEngine& engine, TessivoStore& store, CameraController* camera = nullptr,
                    DraftKeeper* draft = nullptr);

}  // namespace tessivo
