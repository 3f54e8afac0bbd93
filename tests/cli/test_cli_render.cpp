// tessivo-cli render, run as a separate process.
#include "render/image_composer.h"
#include "test_support.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct CliRun {
    int exitCode = -1;
    QString stderrText;
};

CliRun runCli(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral(TESSIVO_CLI_PATH), QStringList{QStringLiteral("render")} + args);
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, QString::fromUtf8(process.readAllStandardError())};
}

class CliRender : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        input = dir.filePath("photo.jpg");
        ASSERT_TRUE(tessivo::test::gradientPhoto(300, 200).save(input, "JPEG", 92));
    }
    QTemporaryDir dir;
    QString input;
};

}  // namespace

TEST_F(CliRender, rendersEveryFilter) {
    for (const char* filter : {"none", "ccdDiary", "livehouse", "overexposure", "newspaper", "polaroid", "filmLeak", "fade", "tonal",
                               "mono", "comic", "posterize"}) {
        const QString out = dir.filePath(QStringLiteral("%1.png").arg(QLatin1String(filter)));
        const CliRun r = runCli({input, "-o", out, "--filter", filter, "--exposure", "0.2", "--warmth", "0.3"});
        EXPECT_EQ(r.exitCode, 0) << filter << ": " << r.stderrText.toStdString();
        const QImage image(out);
        EXPECT_EQ(image.size(), QSize(300, 200)) << filter;
    }
    // Mono alone really is grey.
    ASSERT_EQ(runCli({input, "-o", dir.filePath("mono.png"), "--filter", "mono"}).exitCode, 0);
    const QImage mono(dir.filePath("mono.png"));
    const QRgb p = mono.pixel(40, 100);
    EXPECT_EQ(qRed(p), qGreen(p));
    EXPECT_EQ(qGreen(p), qBlue(p));
}

TEST_F(CliRender, clampsValuesAndSaysSo) {
    const QString out = dir.filePath("clamped.png");
    const CliRun r = runCli({input, "-o", out, "--exposure", "5", "--contrast=0.1"});
    EXPECT_EQ(r.exitCode, 0) << r.stderrText.toStdString();
    EXPECT_TRUE(r.stderrText.contains("--exposure 5")) << r.stderrText.toStdString();
    EXPECT_TRUE(r.stderrText.contains("using 1.5")) << r.stderrText.toStdString();
    EXPECT_TRUE(r.stderrText.contains("using 0.4")) << r.stderrText.toStdString();
}

TEST_F(CliRender, limitsTheLongestSide) {
    const QString out = dir.filePath("small.png");
    ASSERT_EQ(runCli({input, "-o", out, "--max-side", "120"}).exitCode, 0);
    EXPECT_EQ(QImage(out).size(), QSize(120, 80));
}

TEST_F(CliRender, failsClearlyOnBadArguments) {
    const QString out = dir.filePath("x.png");
    QFile garbage(dir.filePath("garbage.jpg"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(300, 'z'));
    garbage.close();
    const struct {
        QStringList args;
        const char* message;
    } cases[] = {
        {{input, "-o", out, "--filter", "sepia"}, "unknown filter 'sepia'"},
        {{input, "-o", out, "--filter", "Fade"}, "unknown filter"},
        {{input, "-o", out, "--exposure", "bright"}, "needs a number"},
        {{input, "-o", out, "--exposure"}, "needs a value"},
        {{input, "-o", out, "--frame-style", "x"}, "unknown option"},
        {{input}, "no output"},
        {{"-o", out}, "no input"},
        {{dir.filePath("missing.jpg"), "-o", out}, "no such file"},
        {{garbage.fileName(), "-o", out}, "not an image"},
        {{input, "-o", dir.filePath("no/such/folder/x.png")}, "cannot write"},
        {{input, "-o", dir.filePath("x.unknownformat")}, "cannot write"},
    };
    for (const auto& c : cases) {
        const CliRun r = runCli(c.args);
        EXPECT_NE(r.exitCode, 0) << c.message;
        EXPECT_TRUE(r.stderrText.contains(QLatin1String(c.message))) << c.message << " — got: " << r.stderrText.toStdString();
    }
    EXPECT_FALSE(QFile::exists(out));
}
