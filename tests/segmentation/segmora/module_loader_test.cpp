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

TEST(ModuleLoader, LooksBesideTheProgramThenInTheBuildTree) {
    const QStringList paths = moduleCandidates(QStringLiteral("libx.so"), QStringLiteral("/build/lib/libx.so"));
    ASSERT_FALSE(paths.isEmpty());
    EXPECT_TRUE(paths.first().endsWith(QLatin1String("/libx.so")));
    EXPECT_EQ(paths.last(), QStringLiteral("/build/lib/libx.so"));
    EXPECT_FALSE(moduleCandidates(QStringLiteral("libx.so"), QString()).contains(QString()));
}
