// SPDX-License-Identifier: GPL-3.0-or-later
// tessivo-cli render over many photos, as a separate process: folders and lists of photos into an
// output folder, each picture as the single render makes it, past a photo that fails (reported at
// the end, exit 1), and never over an input.
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// exitCode stays −1 when the process does not finish in time or does not exit normally, so such a
// run fails every exit-code check.
struct CliRun {
    int exitCode = -1;
    QString out, errors;
};

// The CLI path comes from TESSIVO_CLI_PATH at build time, and "render" is always put before the
// arguments. The 180 s wait allows for slow batch runs; on timeout an empty CliRun is returned.
CliRun render(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral(TESSIVO_CLI_PATH), QStringList{QStringLiteral("render")} + args);
    if (!process.waitForFinished(180000)) return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// An unreadable or missing file gives an empty array, which the byte-for-byte comparisons treat as
// its contents.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class CliBatch : public ::testing::Test {
protected:
    // Three readable photos of different shapes and formats, a 500-byte ".jpg" of 'x' characters
    // that cannot decode, and a .txt file that the folder scan is expected to skip because of its
    // name.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath("photos"));
        photos = dir.filePath("photos");
        ASSERT_TRUE(tessivo::test::gradientPhoto(120, 80).save(photos + "/a.jpg", "JPEG", 92));
        ASSERT_TRUE(tessivo::test::gradientPhoto(80, 120).save(photos + "/b.png"));
        ASSERT_TRUE(tessivo::test::gradientPhoto(60, 60).save(photos + "/c.ppm"));
        QFile broken(photos + "/broken.jpg");
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write(QByteArray(500, 'x'));
        broken.close();
        QFile notes(photos + "/notes.txt");  // not a photo by its name: left alone
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("hello");
    }
    QTemporaryDir dir;
    QString photos;
};

}  // namespace

TEST_F(CliBatch, RendersAFolderPastABadPhotoAndReportsIt) {
    const QString out = dir.filePath("out");
    const CliRun r = render({photos, "-o", out, "--filter", "mono", "--max-side", "60"});
    EXPECT_EQ(r.exitCode, 1) << r.errors.toStdString();
    // The output format defaults to PNG, named after each input. With --max-side 60, each
    // picture's longer side is 60.
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        const QImage picture(out + "/" + name);
        EXPECT_FALSE(picture.isNull()) << name;
        EXPECT_EQ(std::max(picture.width(), picture.height()), 60) << name;
        const QRgb p = picture.pixel(10, 10);
        EXPECT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) << name << " is not mono";
    }
    EXPECT_FALSE(QFile::exists(out + "/broken.png"));
    EXPECT_FALSE(QFile::exists(out + "/notes.png"));
    // Not a terminal: one plain line per photo, and the failures again at the end.
    EXPECT_EQ(r.out.count(QStringLiteral("rendered ")), 3) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("failed %1/broken.jpg: ").arg(photos))) << r.out.toStdString();
    // Four photos are counted, a, b, c and broken, but not notes.txt. One failure makes the run
    // exit 1 even though three pictures were written.
    EXPECT_TRUE(r.errors.contains("1 of 4 photos failed")) << r.errors.toStdString();
    EXPECT_TRUE(r.errors.contains("broken.jpg: not an image")) << r.errors.toStdString();
}

// Each picture of a batch is the one the single render makes of that photo.
TEST_F(CliBatch, MatchesTheSingleRenderAndNamesClashingPhotosApart) {
    QDir().mkpath(dir.filePath("more"));
    // more/a.png is a copy of the 80×120 b.png. With --format jpg both inputs would be named
    // a.jpg, so the second gets a-2.jpg and its size shows which photo it came from.
    ASSERT_TRUE(QFile::copy(photos + "/b.png", dir.filePath("more/a.png")));
    const QString out = dir.filePath("out");
    const CliRun r = render({photos + "/a.jpg", dir.filePath("more/a.png"), "-o", out, "--format", "jpg", "--filter", "fade"});
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    ASSERT_EQ(render({photos + "/a.jpg", "-o", dir.filePath("single.jpg"), "--filter", "fade"}).exitCode, 0);
    // A byte-for-byte match means the batch writes exactly what the single render writes for the
    // same photo and filter.
    EXPECT_EQ(contents(out + "/a.jpg"), contents(dir.filePath("single.jpg")));
    EXPECT_EQ(QImage(out + "/a-2.jpg").size(), QSize(80, 120)) << "the second a. gets its own name";
}

TEST_F(CliBatch, NeverWritesOverAnInput) {
    const QByteArray before = contents(photos + "/b.png");
    // Into the photos' own folder as PNG: b.png would be its own output.
    const CliRun r = render({photos + "/a.jpg", photos + "/b.png", "-o", photos});
    // Writing PNG into the photos folder would make b.png's output b.png itself. That photo is
    // refused and counted as a failure, exit 1, while a.jpg still renders to a.png.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.errors.contains("would replace the input")) << r.errors.toStdString();
    EXPECT_EQ(contents(photos + "/b.png"), before);
    EXPECT_TRUE(QFile::exists(photos + "/a.png")) << "the other photo still renders";
    // One photo onto itself, also through a link.
    ASSERT_TRUE(QFile::link(photos + "/b.png", dir.filePath("link.png")));
    // Naming the input itself as the output, directly or through a symbolic link to it, is refused
    // in both cases.
    for (const QString& target : {photos + "/b.png", dir.filePath("link.png")}) {
        const CliRun single = render({photos + "/b.png", "-o", target});
        EXPECT_EQ(single.exitCode, 1) << target.toStdString();
        EXPECT_TRUE(single.errors.contains("never overwritten")) << single.errors.toStdString();
    }
    EXPECT_EQ(contents(photos + "/b.png"), before);
}

TEST_F(CliBatch, FailsClearlyWithoutPhotosOrFolder) {
    QDir().mkpath(dir.filePath("empty"));
    QFile file(dir.filePath("file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const struct {
        QStringList args;
        const char* message;
    } cases[] = {
        {{dir.filePath("empty"), "-o", dir.filePath("out")}, "no photos to render"},
        {{photos, "-o", dir.filePath("file")}, "cannot make the output folder"},
        {{photos, photos + "/a.jpg"}, "no output"},
        {{photos, "-o", dir.filePath("out"), "--format", "gif"}, "unknown --format 'gif'"},
    };
    for (const auto& c : cases) {
        const CliRun r = render(c.args);
        EXPECT_NE(r.exitCode, 0) << c.message;
        EXPECT_TRUE(r.errors.contains(QLatin1String(c.message))) << c.message << " — got: " << r.errors.toStdString();
    }
    // None of the runs above, including those that failed before any output, may leave an "out"
    // folder behind.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("out"))) << "a run with nothing to render makes no output folder";
}
