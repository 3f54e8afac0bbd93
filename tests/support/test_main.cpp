#include <QGuiApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

// Every test runs inside a GUI application (fonts, painting, queued calls) with its own
// throw-away settings and data folders, so tests never touch the user's files.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName("TessivoTests");
    QCoreApplication::setApplicationName("tessivo-tests");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
