#pragma once
#include <QQmlApplicationEngine>

namespace tessivo {

class TessivoStore;

// Registers the C++ types the screens use with QML ("Tessivo.Types"); safe to call more than once.
void registerQmlTypes();

// Registers the C++ types the screens use, installs the image providers and loads the root
// window over the store. False when the window could not be created.
bool loadRootWindow(QQmlApplicationEngine& engine, TessivoStore& store);

}  // namespace tessivo
