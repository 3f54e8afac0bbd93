// SPDX-License-Identifier: GPL-3.0-or-later
// The main of every test program: a GUI application with throw-away settings and data folders per
// process, and the clean-up of work the tests left running.
#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace {

void removeDataFolders() {
    for (auto location : {QStandardPaths::AppDataLocation, QStandardPaths::AppConfigLocation, QStandardPaths::CacheLocation})
        QDir(QStandardPaths::writableLocation(location)).removeRecursively();
}

// Each case starts with empty folders, also when a program runs all its cases in one process (the
// sanitizer runs, --gtest_repeat, --gtest_shuffle): what one case saved (user stickers, settings)
// never shows up in another.
class FreshDataFolders final : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { removeDataFolders(); }
};

}  // namespace

// Every test runs inside a GUI application (fonts, painting, queued calls) with its own
// throw-away settings and data folders, so tests never touch the user's files. CTest runs test
// cases as parallel processes, so each process gets folders of its own and removes them at the end.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName("TessivoTests");
    QCoreApplication::setApplicationName(QStringLiteral("tessivo-tests-%1").arg(QCoreApplication::applicationPid()));
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshDataFolders);
    const int result = RUN_ALL_TESTS();
    // Work the last tests left behind finishes, and what it posted back is delivered (its guards
    // drop it), so that nothing is left allocated when the process ends.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    removeDataFolders();
    return result;
}
