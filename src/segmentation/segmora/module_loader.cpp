// SPDX-License-Identifier: GPL-3.0-or-later
// Finding and loading modules on first use (see module_loader.h).
#include "segmentation/segmora/module_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace segmora {

QStringList moduleCandidates(const QString& fileName, const QString& builtPath, const QString& programDir) {
    QStringList paths;
    if (!programDir.isEmpty())
        paths << programDir + QLatin1Char('/') + fileName << QDir::cleanPath(programDir + QStringLiteral("/../lib/tessivo/") + fileName);
    // The build tree's copy is for programs of that tree (the app, the CLI, tests and benchmarks):
    // an installed program uses only its own modules, even while the tree that built it exists.
    if (!builtPath.isEmpty()) {
        const QString tree = QDir::cleanPath(QFileInfo(builtPath).absolutePath() + QStringLiteral("/.."));
        const QString program = QDir::cleanPath(programDir);
        if (program == tree || program.startsWith(tree + QLatin1Char('/'))) paths << builtPath;
    }
    return paths;
}

QStringList moduleCandidates(const QString& fileName, const QString& builtPath) {
    return moduleCandidates(fileName, builtPath, QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString());
}

LoadedModuleEntry loadModuleEntry(const QString& fileName, const char* entrySymbol, const QString& builtPath,
                                  const std::function<bool(QFunctionPointer)>& accept) {
    LoadedModuleEntry result;
    QStringList problems;
    const QStringList candidates = moduleCandidates(fileName, builtPath);
    for (const QString& path : candidates) {
        if (!QFileInfo::exists(path)) continue;
        // A loaded library stays in memory when its QLibrary object goes (only unload() would
        // remove it), so the entry point stays valid for the life of the process.
        QLibrary library(path);
        library.setLoadHints(QLibrary::PreventUnloadHint);
        if (!library.load()) {
            problems << QStringLiteral("cannot load %1: %2").arg(path, library.errorString());
            continue;
        }
        // Qt's own text for a missing symbol of a loaded library is "Unknown error": say it here.
        const QFunctionPointer entry = library.resolve(entrySymbol);
        if (!entry) {
            problems << QStringLiteral("%1 has no entry point '%2'").arg(path, QLatin1String(entrySymbol));
            continue;
        }
        if (!accept(entry)) {
            problems << QStringLiteral("%1 is of another version").arg(path);
            continue;
        }
        result.entry = entry;
        return result;
    }
    if (problems.isEmpty()) problems << QStringLiteral("%1 not found (looked in: %2)").arg(fileName, candidates.join(", "));
    result.error = problems.join("; ");
    return result;
}

}  // namespace segmora
