// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of tessivo-cli render's decoration options, run as the real program: every decoration
// renders, limited values are reported, bad values name their option.
#include "support/test_support.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Exit code and stderr of one render run; exitCode is -1 unless the process ended normally.
struct DecorationRun {
    int exitCode = -1;
    QString errors;
};

// Runs the CLI with args as given, so the caller supplies the "render" subcommand itself. If the
// run does not finish within 120 seconds it returns the default, exit code -1 with empty errors.
DecorationRun runDecorated(const QStringList& args) {
    QProcess process;
    process.setProgram(QStringLiteral(TESSIVO_CLI_PATH));
    process.setArguments(args);
    process.start();
    if (!process.waitForFinished(120000)) return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, QString::fromUtf8(process.readAllStandardError())};
}

// Writes the inputs for each test into its own temp dir: a 320 x 240 gradient photo, a disc mask
// and a sticker file holding a red ellipse on a transparent background.
class RenderDecorations : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        photo = dir.filePath("photo.png");
        ASSERT_TRUE(tessivo::test::gradientPhoto(320, 240).save(photo));
        mask = dir.filePath("mask.png");
        ASSERT_TRUE(tessivo::test::discMask(160, 120, 100, 60, 40).save(mask));
        sticker = dir.filePath("my@sticker.png");  // an "@" in the name is not a placement
        QImage cutout(60, 40, QImage::Format_ARGB32);
        cutout.fill(Qt::transparent);
        QPainter painter(&cutout);
        painter.setBrush(Qt::red);
        painter.drawEllipse(0, 0, 60, 40);
        painter.end();
        ASSERT_TRUE(cutout.save(sticker));
    }
    QTemporaryDir dir;
    QString photo, mask, sticker;
};

}  // namespace

// Covers each sticker form: a built-in name alone, a built-in with four placement numbers after
// '@', and a file path with two numbers. It also covers every caption option, a nubra style and a
// mask.
TEST_F(RenderDecorations, RendersEveryDecorationHeadless) {
    const QString out = dir.filePath("out.png");
    const DecorationRun run = runDecorated({"render", photo, "-o", out, "--frame", "frame2", "--sticker", "sticker_1", "--sticker",
                            "Decoration_01@0.8,0.2,0.2,30", "--sticker", sticker + "@0.3,0.7", "--caption", "Hello lake",
                            "--caption-font", "mushin", "--caption-color", "ffcc00cc", "--caption-scale", "1.4", "--caption-width", "0.5",
                            "--caption-align", "left", "--caption-pos", "0.4,0.8", "--nubra", "style3", "--mask", mask});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QImage rendered(out);
    ASSERT_FALSE(rendered.isNull());
    // A landscape photo gets the frame's landscape card (4 : 3), at least 1000 pixels long.
    EXPECT_EQ(rendered.width(), 1000);
    EXPECT_EQ(rendered.height(), 750);
}

// Out-of-range values do not fail the run: each is limited and reported on stderr as "using
// <value>". Caption scale 5 becomes 2.8; the other two come from the sticker's placement numbers.
TEST_F(RenderDecorations, LimitedValuesAreReported) {
    const DecorationRun run = runDecorated({"render", photo, "-o", dir.filePath("out.png"), "--caption", "hi", "--caption-scale", "5",
                            "--sticker", "sticker_2@1.5,0.5,2"});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains("using 2.8")) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains("using 0.96")) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains("using 0.7")) << run.errors.toStdString();
}

// Each bad value is passed alone. The run must exit non-zero and write no output file, and stderr
// must name the option or the value.
TEST_F(RenderDecorations, BadValuesFailWithTheOptionNamed) {
    const std::pair<QString, QString> cases[] = {
        {"--frame", "frame9"},          {"--sticker", "no_such_sticker"}, {"--sticker", "sticker_1@0.5"},
        {"--caption-color", "orange"},  {"--caption-font", "comic"},       {"--caption-align", "justified"},
        {"--caption-pos", "0.5"},       {"--caption-scale", "big"},        {"--nubra", "style5"},
        {"--mask", "/no/such/mask.png"},
    };
    for (const auto& [option, value] : cases) {
        const QString out = dir.filePath("bad.png");
        const DecorationRun run = runDecorated({"render", photo, "-o", out, option, value});
        EXPECT_NE(run.exitCode, 0) << option.toStdString() << " " << value.toStdString();
        EXPECT_FALSE(QFile::exists(out)) << option.toStdString();
        // mid(2) drops the leading "--", so the option may be named either way.
        EXPECT_TRUE(run.errors.contains(option.mid(2)) || run.errors.contains(value)) << run.errors.toStdString();
    }
}
