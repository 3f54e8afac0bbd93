// SPDX-License-Identifier: GPL-3.0-or-later
// The app's own millisecond and window-size options, run as the real program: bad values are refused at start with
// a message instead of leaving an app that never closes.
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The app offscreen, with its own home and XDG folders.
QProcessEnvironment offscreenEnvironment(const QTemporaryDir& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("HOME", home.path());
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment.insert("XDG_DATA_HOME", home.filePath("data"));
    return environment;
}

}  // namespace

TEST(AppOptions, MillisecondOptionsRefuseNegativeAndNonNumericValues) {
    QTemporaryDir home;
    const QProcessEnvironment environment = offscreenEnvironment(home);
    const QStringList cases[] = {
        {"--close-after-ms", "-1"},
        {"--close-after-ms", "soon"},
        {"--settle-ms", "-5", "--screenshot", home.filePath("s.png")},
        {"--settle-ms", "1.5", "--screenshot", home.filePath("s.png")},
    };
    for (const QStringList& args : cases) {
        QProcess app;
        app.setProcessEnvironment(environment);
        app.start(QStringLiteral(TESSIVO_APP_PATH), args);
        const bool finished = app.waitForFinished(30000);
        if (!finished) app.kill();
        ASSERT_TRUE(finished) << args.join(' ').toStdString() << " kept running";
        const QString errors = QString::fromUtf8(app.readAllStandardError());
        EXPECT_EQ(app.exitCode(), 2) << args.join(' ').toStdString() << ": " << errors.toStdString();
        EXPECT_TRUE(errors.contains(QStringLiteral("--%1 needs a whole number of milliseconds").arg(args[0].mid(2))))
            << errors.toStdString();
    }
}

// A window size that is not WIDTHxHEIGHT is refused at start with a message.
TEST(AppOptions, WindowSizeRefusesAnythingButWidthByHeight) {
    QTemporaryDir home;
    const QProcessEnvironment environment = offscreenEnvironment(home);
    for (const QString value : {"big", "1600", "1600x", "-1x900", "1600×1000"}) {
        QProcess app;
        app.setProcessEnvironment(environment);
        app.start(QStringLiteral(TESSIVO_APP_PATH), {"--window-size", value, "--screenshot", home.filePath("s.png")});
        const bool finished = app.waitForFinished(30000);
        if (!finished) app.kill();
        ASSERT_TRUE(finished) << value.toStdString() << " kept running";
        EXPECT_EQ(app.exitCode(), 2) << value.toStdString();
        EXPECT_TRUE(QString::fromUtf8(app.readAllStandardError()).contains("--window-size needs WIDTHxHEIGHT")) << value.toStdString();
    }
}
