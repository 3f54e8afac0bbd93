// SPDX-License-Identifier: GPL-3.0-or-later
// tessivo-cli as a newcomer meets it: help for every command with the values it takes, a quiet
// normal run, and tracing that writes a complete trace file.
#include "test_support.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One finished run of the CLI: exitCode stays -1 when the program did not finish in time or did
// not exit normally, and out and errors hold its standard output and standard error decoded as
// UTF-8.
struct CliRun {
    int exitCode = -1;
    QString out, errors;
};

// Starts the binary at TESSIVO_CLI_PATH with the given environment and waits up to two minutes. On
// a timeout the default CliRun is returned, so its exitCode of -1 fails every check for 0 or 2.
CliRun runCli(const QStringList& args, const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TESSIVO_CLI_PATH), args);
    if (!process.waitForFinished(120000)) return {};
    // A crash is reported as -1 rather than as Qt's exit code, so it can never pass for a clean
    // run or for a usage error.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

}  // namespace

// Help for each command must go to stdout with exit 0 and an empty stderr. The third case shows
// that --help still wins after a photo name and -o, even though photo.jpg does not exist, and "-h"
// is accepted as the short form.
TEST(CliHelp, EveryCommandShowsItsOptionsAndValues) {
    const struct {
        QStringList args;
        QStringList mentions;  // options and valid values the help names
    } cases[] = {
        {{"--help"}, {"render", "outline", "segment", "instances"}},
        {{"render", "--help"},
         {"--filter", "polaroid", "posterize", "--frame", "frame8", "--sticker", "sticker_1", "--caption-font", "reenie", "--nubra",
          "style4", "--region", "shape10", "--exposure", "--caption-align"}},
        {{"render", "photo.jpg", "-o", "x.png", "--help"}, {"--filter", "polaroid"}},
        {{"outline", "--help"}, {"--style", "heart", "dotDash", "--width"}},
        {{"outline", "-h"}, {"--style", "heart"}},
        {{"segment", "--help"}, {"--points", "--box", "mobile_sam_encoder.pt"}},
        {{"instances", "--help"}, {"--confidence", "--iou", "--max", "FastSAM-s"}},
    };
    for (const auto& c : cases) {
        const CliRun run = runCli(c.args);
        // The joined arguments, such as "outline -h", label each failure so it is clear which case
        // broke.
        const std::string what = c.args.join(' ').toStdString();
        EXPECT_EQ(run.exitCode, 0) << what << ": " << run.errors.toStdString();
        EXPECT_TRUE(run.errors.isEmpty()) << what << ": " << run.errors.toStdString();
        // Each mention is checked on its own so a failure names the exact option or value that the
        // help leaves out.
        for (const QString& mention : c.mentions) EXPECT_TRUE(run.out.contains(mention)) << what << " does not name " << mention.toStdString();
    }
    // Without a command the usage goes to stderr and the run fails.
    const CliRun bare = runCli({});
    // Usage errors exit with 2, unlike the 0 of an asked-for help.
    EXPECT_EQ(bare.exitCode, 2);
    EXPECT_TRUE(bare.errors.contains("usage: tessivo-cli")) << bare.errors.toStdString();
    // The command name is checked before its options, so "paint --help" fails with 2 instead of
    // printing help.
    const CliRun unknown = runCli({"paint", "--help"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.errors.contains("unknown command 'paint'")) << unknown.errors.toStdString();
}

// Qt's own options are the command's to refuse: Qt never acts on them (it would abort on a display
// it cannot reach).
TEST(CliRuns, QtOptionsAreUnknownOptions) {
    QTemporaryDir dir;
    const QString photo = dir.filePath("photo.png");
    ASSERT_TRUE(tessivo::test::gradientPhoto(60, 40).save(photo));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With no display variables set, the test fails through a platform abort if Qt itself acted on
    // -platform or -display, instead of producing the expected "unknown option" exit 2.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Two of these options take a value and one does not. The message must name the option itself,
    // which is qtOption.first().
    for (const QStringList& qtOption : {QStringList{"-platform", "xcb"}, QStringList{"-display", ":99"}, QStringList{"-reverse"}}) {
        const CliRun run = runCli(QStringList{"render", photo, "-o", dir.filePath("out.png")} + qtOption, environment);
        EXPECT_EQ(run.exitCode, 2) << qtOption.join(' ').toStdString() << ": " << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QStringLiteral("unknown option '%1'").arg(qtOption.first()))) << run.errors.toStdString();
    }
    // All three runs target the same out.png, so one check after the loop shows that none of them
    // rendered anything.
    EXPECT_FALSE(QFile::exists(dir.filePath("out.png")));
}

// A normal run prints nothing but its own messages, also where no session runtime folder is set.
TEST(CliRuns, NormalRunIsQuiet) {
    QTemporaryDir dir;
    const QString photo = dir.filePath("photo.png");
    ASSERT_TRUE(tessivo::test::gradientPhoto(60, 40).save(photo));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without a runtime folder or a chosen platform plugin, stderr must still stay empty for a
    // successful mono render.
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    const CliRun run = runCli({"render", photo, "-o", dir.filePath("out.png"), "--filter", "mono"}, environment);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();
}

// With TESSIVO_TRACE the run writes the whole trace, a JSON array of complete events, and exits 0.
TEST(CliRuns, TraceIsWrittenCompletely) {
    QTemporaryDir dir;
    const QString mask = dir.filePath("mask.png"), trace = dir.filePath("trace.json");
    // The mask image serves as the input of both outline and render.
    ASSERT_TRUE(tessivo::test::discMask(120, 80, 60, 40, 25).save(mask));
    for (const QStringList& args : {QStringList{"outline", mask, "-o", dir.filePath("o.png")},
                                    QStringList{"render", mask, "-o", dir.filePath("r.png"), "--filter", "comic"}}) {
        // The trace is removed before each run so that a file left by the previous command cannot
        // satisfy the checks.
        QFile::remove(trace);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TESSIVO_TRACE"), trace);
        const CliRun run = runCli(args, environment);
        const std::string what = args.first().toStdString();
        EXPECT_EQ(run.exitCode, 0) << what << ": " << run.errors.toStdString();
        QFile file(trace);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << what;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
        // The whole file must parse as JSON, so a trace cut off before its closing bracket fails
        // here.
        ASSERT_EQ(error.error, QJsonParseError::NoError) << what << ": " << error.errorString().toStdString();
        ASSERT_TRUE(doc.isArray()) << what;
        const QJsonArray events = doc.array();
        ASSERT_FALSE(events.isEmpty()) << what;
        bool decoded = false;
        for (const auto& value : events) {
            const QJsonObject event = value.toObject();
            EXPECT_FALSE(event.value("name").toString().isEmpty());
            EXPECT_TRUE(event.value("ts").isDouble());
            if (event.value("ph").toString() == "X") {
                EXPECT_GE(event.value("dur").toDouble(-1), 0);
            }
            // Each of the two commands must record a PhotoDecode event for its input.
            decoded |= event.value("name").toString() == "PhotoDecode";
        }
        EXPECT_TRUE(decoded) << what << ": the decode of the input is in the trace";
    }
}
