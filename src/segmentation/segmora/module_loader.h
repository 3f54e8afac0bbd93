#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// Modules: shared libraries a program loads at run time, the first time it needs them, so that
// their heavy dependencies (libtorch, OpenCV's extended image processing) cost nothing at start.
#include <QString>
#include <QStringList>
#include <functional>

namespace segmora {

// Where a module may be: beside the program, in its "lib/tessivo" folder of an installed tree, and
// at `builtPath` (where the build tree put it, "<tree>/lib/<file>"; empty for none) when the program
// runs from inside that tree. `programDir` is the running program's folder (empty without an
// application object); the two-argument form uses the application's.
QStringList moduleCandidates(const QString& fileName, const QString& builtPath, const QString& programDir);
QStringList moduleCandidates(const QString& fileName, const QString& builtPath);

struct LoadedModuleEntry {
    QFunctionPointer entry = nullptr;  // null when no candidate was usable
    QString error;                     // why, when `entry` is null
};

// Loads the first candidate that exists, resolves `entrySymbol` in it and hands it to `accept`
// (false: that module is of another version; the next candidate is tried). A loaded module is
// never unloaded: objects it made may live as long as the process.
LoadedModuleEntry loadModuleEntry(const QString& fileName, const char* entrySymbol, const QString& builtPath,
                                  const std::function<bool(QFunctionPointer)>& accept);

}  // namespace segmora
