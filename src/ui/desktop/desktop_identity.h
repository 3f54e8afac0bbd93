#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// How the app presents itself to the desktop: its application id (the desktop entry's name, so the
// task bar and Wayland match the window to its launcher entry) and its window icon, and the photos
// named on its command line.
#include <QString>
#include <QStringList>

namespace tessivo {

// The reverse-DNS application id: "app.tessivo.Tessivo".
QString applicationId();

// Sets the desktop file name and the window icon (the app icon at the icon theme's sizes). Call
// after the application object exists.
void applyDesktopIdentity();

// True when the arguments ask for the help or the version, which need no display.
bool asksForHelpOrVersion(int argc, char** argv);

// The photos named on the command line as absolute paths (file: URLs too, as file managers pass).
QStringList photoPathsFromArguments(const QStringList& positional);

}  // namespace tessivo
