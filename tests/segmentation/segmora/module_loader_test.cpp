// SPDX-License-Identifier: GPL-3.0-or-later
// Loading modules on first use: a missing module, a module without the entry point and a module of
// another version each give a clear error; a usable one hands back its entry point.
#include "segmentation/segmora/module_loader.h"

#include <gtest/gtest.h>

using namespace segmora;

TEST(ModuleLoader, FindsTheEntryOrSaysWhyNot) {
    const QString module = QStringLiteral(TEST_MODULE_PATH);  // a real module of this build
    struct Case {
        const char* what;
        QString fileName;
        QString builtPath;
        const char* entry;
        bool accepted;
        bool loads;
        QString errorHas;
    };
    const Case cases[] = {
        {"missing", "libtessivo_no_such_module.so", "/nonexistent/libtessivo_no_such_module.so", "segmora_runtime_module", true,
         false, "libtessivo_no_such_module.so not found (looked in:"},
        {"no entry point", "libtessivo_no_such_module.so", module, "no_such_entry_point", true, false, "has no entry point 'no_such_entry_point'"},
        {"another version", "libtessivo_no_such_module.so", module, "segmora_runtime_module", false, false, "is of another version"},
        {"usable", "libtessivo_no_such_module.so", module, "segmora_runtime_module", true, true, ""},
    };
    for (const Case& c : cases) {
        int asked = 0;
        const LoadedModuleEntry loaded = loadModuleEntry(c.fileName, c.entry, c.builtPath, [&](QFunctionPointer entry) {
            ++asked;
            EXPECT_NE(entry, nullptr) << c.what;
            return c.accepted;
        });
        EXPECT_EQ(loaded.entry != nullptr, c.loads) << c.what;
        if (!c.loads) {
            EXPECT_TRUE(loaded.error.contains(c.errorHas)) << c.what << ": " << loaded.error.toStdString();
        }
        // Only a module with the entry point is asked whether it is of this version.
        EXPECT_EQ(asked, QString(c.what) == "another version" || c.loads ? 1 : 0) << c.what;
    }
}

TEST(ModuleLoader, LooksBesideTheProgramThenInItsOwnBuildTree) {
    const QString built = QStringLiteral("/build/lib/libx.so");
    const struct {
        const char* programDir;
        QStringList expected;
    } cases[] = {
        // A program of the tree (the app, a test) falls back to the tree's module.
        {"/build/src", {"/build/src/libx.so", "/build/lib/tessivo/libx.so", "/build/lib/libx.so"}},
        {"/build/tests/cli", {"/build/tests/cli/libx.so", "/build/tests/lib/tessivo/libx.so", "/build/lib/libx.so"}},
        // An installed program never reaches into the tree that built it, nor into a sibling folder
        // whose name merely starts like the tree's.
        {"/opt/tessivo/bin", {"/opt/tessivo/bin/libx.so", "/opt/tessivo/lib/tessivo/libx.so"}},
        {"/build-other/bin", {"/build-other/bin/libx.so", "/build-other/lib/tessivo/libx.so"}},
    };
    for (const auto& c : cases) EXPECT_EQ(moduleCandidates(QStringLiteral("libx.so"), built, QLatin1String(c.programDir)), c.expected) << c.programDir;
    EXPECT_FALSE(moduleCandidates(QStringLiteral("libx.so"), QString()).contains(QString()));
}
