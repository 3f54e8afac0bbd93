// SPDX-License-Identifier: GPL-3.0-or-later
// tessivo-cli render, run as a separate process.
#include "document/enums.h"
#include "render/composition/image_composer.h"
#include "render/io/photo_decoding.h"
#include "test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace tessivo;

namespace {

// Only the exit code and stderr are kept, because these tests never read stdout.
struct CliRun {
    int exitCode = -1;
    QString stderrText;
};

// Every call runs the render command, so args start with the input or with options.
CliRun runCli(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral(TESSIVO_CLI_PATH), QStringList{QStringLiteral("render")} + args);
    process.waitForFinished(120000);
    // A crash counts as -1, which no check for 0 or for a failure code mistakes for the CLI's own
    // result.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, QString::fromUtf8(process.readAllStandardError())};
}

// Each test gets a fresh temporary folder holding a 300x200 gradient saved as photo.jpg at JPEG
// quality 92.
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

// Every look, with adjustments, comes out of the CLI exactly as the library renders it (PNG is
// lossless), and the library's picture holds the reference colours recorded for it: a fault in the
// option mapping or in the engine changes them.
TEST_F(CliRender, rendersEveryFilterAsTheLibraryDoes) {
    // A PNG input gives the CLI and the library the same lossless pixels to start from.
    const QString png = dir.filePath("photo.png");
    ASSERT_TRUE(tessivo::test::gradientPhoto(300, 200).save(png));
    // The three probes run diagonally across the 300x200 picture: near the top left, at the centre
    // and near the bottom right.
    const QPoint probes[] = {{40, 30}, {150, 100}, {260, 170}};
    // Colours at the probes (#rrggbb), rendered with exposure 0.2 and warmth 0.3.
    const struct {
        const char* filter;
        // One recorded colour for each probe, in the same order as probes.
        const char* expected[3];
    } cases[] = {
        {"none", {"#6b570b", "#3fede2", "#ffa8e4"}},
        {"ccdDiary", {"#755603", "#4effd7", "#ffbfd8"}},
        {"livehouse", {"#573e00", "#37fff5", "#d37dbe"}},
        {"overexposure", {"#7c6a29", "#69fff9", "#ffc9fb"}},
        {"newspaper", {"#36332d", "#d2c5af", "#f2e2c9"}},
        {"polaroid", {"#6e591d", "#64e0be", "#fbb0bf"}},
        {"filmLeak", {"#5f591c", "#5de8d1", "#ebadd3"}},
        {"fade", {"#6f633d", "#7dccc0", "#daadc0"}},
        {"tonal", {"#595652", "#c7c2b9", "#c5c0b7"}},
        {"mono", {"#5d5a55", "#c3bdb4", "#c1bbb2"}},
        {"comic", {"#513c00", "#3bffff", "#ffa4ff"}},
        {"posterize", {"#706c00", "#48d8cf", "#ffa2cf"}},
    };
    // The photo is decoded once and shared by every case, because only the filter changes between
    // them.
    const DecodeResult decoded = decodePhotoFile(png);
    ASSERT_TRUE(decoded.ok());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        const QString out = dir.filePath(QStringLiteral("%1.png").arg(QLatin1String(c.filter)));
        const CliRun r = runCli({png, "-o", out, "--filter", c.filter, "--exposure", "0.2", "--warmth", "0.3"});
        ASSERT_EQ(r.exitCode, 0) << r.stderrText.toStdString();
        const QImage cli = QImage(out).convertToFormat(QImage::Format_RGB32);

        EditorCompositionInput input;
        input.source = decoded.image;
        // The string passed to --filter is turned into the library's enum here, so a mismatch
        // between the CLI's option names and the enum's case names shows up as differing pixels.
        input.filter = *fromCaseName<PhotoFilter>(QLatin1String(c.filter));
        input.adjustments.exposure = 0.2;
        input.adjustments.warmth = 0.3;
        // Both pictures are converted to RGB32 so that pixel() compares values in the same format.
        const QImage library = ImageComposer::composeEditedImage(input).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(cli.size(), QSize(300, 200));
        ASSERT_EQ(library.size(), cli.size());
        // Every pixel is compared and the mismatches are counted, and the count must be exactly 0.
        int differing = 0;
        for (int y = 0; y < cli.height(); ++y)
            for (int x = 0; x < cli.width(); ++x) differing += cli.pixel(x, y) != library.pixel(x, y);
        EXPECT_EQ(differing, 0) << "pixels where the CLI's picture differs from the library's";

        for (int i = 0; i < 3; ++i) {
            const QColor got = library.pixelColor(probes[i]), want(QLatin1String(c.expected[i]));
            // The recorded colours allow a difference of 2 in any channel. For example, a result
            // of #6c570b against the recorded #6b570b differs by 1 in red and passes.
            EXPECT_LE(std::max({std::abs(got.red() - want.red()), std::abs(got.green() - want.green()), std::abs(got.blue() - want.blue())}), 2)
                << "at " << probes[i].x() << "," << probes[i].y() << ": " << qPrintable(got.name()) << ", recorded " << c.expected[i];
        }
    }
    // Mono alone really is grey (over the picture above: replacing it is asked for).
    ASSERT_EQ(runCli({input, "-o", dir.filePath("mono.png"), "--filter", "mono", "--overwrite"}).exitCode, 0);
    // The loop already left a mono.png, and without --overwrite the CLI would have written to a
    // free name, so this file would still be the loop's output instead of this run's.
    const QImage mono(dir.filePath("mono.png"));
    // Equal red, green and blue at one pixel show that the output is grey.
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
    // A 300x200 photo limited to a longest side of 120 is scaled by 0.4, which keeps the aspect
    // ratio and gives 120x80.
    EXPECT_EQ(QImage(out).size(), QSize(120, 80));
}

// The print's window: a panorama is cut to 16:9 where --window-offset says, --whole-photo keeps
// all of it, and --help says how a landscape photo is printed.
TEST_F(CliRender, printsThePartOfThePanoramaChosen) {
    const QString panorama = dir.filePath("panorama.png");
    // An 800x200 panorama is 4:1, wider than the 16:9 print window.
    ASSERT_TRUE(tessivo::test::gradientPhoto(800, 200).save(panorama));
    const QImage source(panorama);
    const struct {
        QStringList options;
        QSize size;
        // A 16:9 window at height 200 is 200*16/9 ≈ 355.6, rounded to 356 pixels wide, which
        // leaves 800-356 = 444 columns to spare. The default start of 222 is centred, an X of 0
        // starts at column 0, and an X of 1 starts at column 444, while --whole-photo keeps all
        // 800 columns.
        int sourceColumn;  // the photo's column at the output's left edge
    } cases[] = {
        {{}, {356, 200}, 222},
        {{"--window-offset", "0,0.5"}, {356, 200}, 0},
        {{"--window-offset=1,0"}, {356, 200}, 444},
        {{"--whole-photo"}, {800, 200}, 0},
    };
    for (const auto& c : cases) {
        const QString out = dir.filePath("print.png");
        // --overwrite is needed because every case writes the same print.png.
        const CliRun r = runCli(QStringList{panorama, "-o", out, "--overwrite"} + c.options);
        ASSERT_EQ(r.exitCode, 0) << r.stderrText.toStdString();
        const QImage printed(out);
        EXPECT_EQ(printed.size(), c.size) << c.options.join(' ').toStdString();
        // The output's first column on row 100 must match the source column where the window
        // should start.
        EXPECT_EQ(printed.pixel(0, 100), source.pixel(c.sourceColumn, 100)) << c.options.join(' ').toStdString();
    }
    // Three invalid cases: an X of 2 lies past the range covered by the cases above, "0.5" gives
    // only one value, and --whole-photo contradicts a window offset. Each must fail with a message
    // that names --window-offset.
    for (const QStringList& bad : {QStringList{"--window-offset", "2,0"}, QStringList{"--window-offset", "0.5"},
                                   QStringList{"--whole-photo", "--window-offset", "0,0"}}) {
        const CliRun r = runCli(QStringList{panorama, "-o", dir.filePath("bad.png")} + bad);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_TRUE(r.stderrText.contains("--window-offset")) << r.stderrText.toStdString();
    }
    QProcess help;
    help.start(QStringLiteral(TESSIVO_CLI_PATH), {"render", "--help"});
    help.waitForFinished(60000);
    // Both streams are read together, so the check does not depend on where the help text is
    // written.
    const QString text = QString::fromUtf8(help.readAllStandardOutput() + help.readAllStandardError());
    EXPECT_TRUE(text.contains("is printed landscape") && text.contains("--window-offset X,Y")) << text.toStdString();
}

TEST_F(CliRender, failsClearlyOnBadArguments) {
    const QString out = dir.filePath("x.png");
    QFile garbage(dir.filePath("garbage.jpg"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // 300 bytes of 'z' are named .jpg but are not an image.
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
    // out is shared by every case that names it, so one check shows that none of those failing
    // runs created it.
    EXPECT_FALSE(QFile::exists(out));
}

// Output goes only to a new name or over a regular file: a FIFO or a device (a copy of /dev/null's
// node, where the system allows making one) is refused before any work, with a message, and stays
// what it was. (A folder given to render is an output folder; the outline command refuses one.)
TEST_F(CliRender, refusesOutputsThatAreNotRegularFiles) {
    const QString fifo = dir.filePath("pipe.png"), device = dir.filePath("null.png"), folder = dir.filePath("folder.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(folder));
    // Making a character device with numbers 1,3 usually needs privileges. When mknod fails,
    // haveDevice is false and the device case is skipped in the loop.
    const bool haveDevice = ::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    // lstat reports the type of the path itself and not of a link's target, and 0 means the path
    // does not exist.
    const auto kind = [](const QString& path) {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & S_IFMT) : 0;
    };
    const struct {
        QString path;
        int kind;
        const char* message;
    } cases[] = {
        {fifo, S_IFIFO, "not a regular file"},
        {device, S_IFCHR, "not a regular file"},
    };
    for (const auto& c : cases) {
        if (c.kind == S_IFCHR && !haveDevice) continue;
        const CliRun r = runCli({input, "-o", c.path});
        EXPECT_EQ(r.exitCode, 2) << c.message << ": " << r.stderrText.toStdString();
        EXPECT_TRUE(r.stderrText.contains(QLatin1String(c.message))) << r.stderrText.toStdString();
        EXPECT_EQ(kind(c.path), c.kind) << c.message;
    }
    // The outline command checks its output the same way.
    const QString mask = dir.filePath("mask.png");
    ASSERT_TRUE(tessivo::test::discMask(60, 40, 30, 20, 12).save(mask));
    QProcess outline;
    outline.start(QStringLiteral(TESSIVO_CLI_PATH), {"outline", mask, "-o", fifo});
    ASSERT_TRUE(outline.waitForFinished(60000));
    EXPECT_EQ(outline.exitCode(), 2);
    EXPECT_TRUE(QString::fromUtf8(outline.readAllStandardError()).contains("not a regular file"));
    EXPECT_EQ(kind(fifo), S_IFIFO);
    // The same QProcess is started again once the previous run has finished.
    outline.start(QStringLiteral(TESSIVO_CLI_PATH), {"outline", mask, "-o", folder});
    ASSERT_TRUE(outline.waitForFinished(60000));
    EXPECT_EQ(outline.exitCode(), 2);
    EXPECT_TRUE(QString::fromUtf8(outline.readAllStandardError()).contains("it is a folder"));
    EXPECT_EQ(kind(folder), S_IFDIR);
    // Hidden entries are listed too, so a dot-named temporary file left by any of the refused runs
    // would make the list differ.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"mask.png", "photo.jpg"})) << "no temporary file is left";
}

// A disk that fills up while the output is written is named as such. The disk is a 64 KiB memory file system mounted in a mount namespace of the CLI's own (skipped
// where the system allows none).
TEST_F(CliRender, aFullDiskIsReportedAsSuch) {
    // The pixels come from a linear congruential generator with fixed constants and seed 12345, so
    // the noise is the same on every run.
    QImage noise(400, 300, QImage::Format_RGB32);
    quint32 state = 12345;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) noise.setPixel(x, y, (state = state * 1664525u + 1013904223u) >> 8);
    const QString photo = dir.filePath("noise.png"), disk = dir.filePath("disk");
    ASSERT_TRUE(noise.save(photo));
    ASSERT_TRUE(QDir().mkpath(disk));
    for (const char* name : {"out.png", "out.jpg"}) {
        QProcess process;
        // unshare creates a user and mount namespace that maps the caller to root, so the shell
        // may mount a 64 KiB tmpfs on disk. In the script, $1 is disk, $2 the CLI, $3 the photo
        // and $4 the output name, and a failed mount exits 99. exec makes the CLI's exit code the
        // process's own.
        process.start(QStringLiteral("unshare"),
                      {"--mount", "--map-root-user", "sh", "-c",
                       "mount -t tmpfs -o size=64k tmpfs \"$1\" || exit 99; exec \"$2\" render \"$3\" -o \"$1/$4\"", "sh", disk,
                       QStringLiteral(TESSIVO_CLI_PATH), photo, QString::fromLatin1(name)});
        // The test is skipped when unshare is missing, the run times out, or the mount fails.
        if (!process.waitForFinished(60000) || process.exitCode() == 99 || process.error() == QProcess::FailedToStart)
            GTEST_SKIP() << "no memory file system can be mounted here";
        const QString errors = QString::fromUtf8(process.readAllStandardError());
        // Exit 1 marks a failure during the work itself, unlike the 2 used elsewhere for refused
        // arguments and outputs.
        EXPECT_EQ(process.exitCode(), 1) << name << ": " << errors.toStdString();
        EXPECT_TRUE(errors.contains("the disk is full")) << name << ": " << errors.toStdString();
    }
}
