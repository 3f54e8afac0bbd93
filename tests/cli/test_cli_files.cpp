// SPDX-License-Identifier: GPL-3.0-or-later
// tessivo-cli and the files around it, run as a separate process: an output never replaces a file
// that is there unless --overwrite asks (a free name is used and printed), a link is never written
// through, inputs that are no regular files (a FIFO, /dev/zero, a link loop) are refused at once
// with a clear reason and without being read, and "--" ends the options.
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

struct CliRun {
    int exitCode = -1;  // -1 when the program crashed or had to be stopped
    QString out, err;
};

// A program that hangs is stopped after a minute and counts as failed.
CliRun runCli(const QStringList& args, const QString& workingDirectory = {},
             const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!workingDirectory.isEmpty()) process.setWorkingDirectory(workingDirectory);
    process.start(QStringLiteral(TESSIVO_CLI_PATH), args);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {-1, {}, QStringLiteral("(did not finish within a minute)")};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

bool isLink(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

const QString kPhoto = QStringLiteral(TESSIVO_SEGMENTATION_FIXTURES "/coffee.jpg");

class CliFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        for (const char* folder : {"trip", "trip2", "out", "folder"}) ASSERT_TRUE(QDir(dir.path()).mkpath(folder));
        photo = dir.filePath("trip/a.jpg");
        ASSERT_TRUE(tessivo::test::gradientPhoto(90, 60).save(photo, "JPEG", 92));
        notes = dir.filePath("notes.txt");
        writeFile(notes, "the user's notes\n");
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    QString photo, notes;
};

}  // namespace

// Every way render reaches a taken name: the photo's own folder, a folder given with "/", a single
// output file, an existing folder for a single photo, and a link. Without --overwrite the taken name
// keeps its content and the picture goes to a free name, which is printed; with it, a file is
// replaced and a link is replaced as a link, its target untouched.
TEST_F(CliFiles, RenderNeverReplacesAFileUnlessAskedAndNeverWritesThroughALink) {
    const QByteArray mine = "the user's own picture";
    writeFile(path("trip/a.png"), mine);
    writeFile(path("trip2/a.jpg"), mine);
    writeFile(path("single.png"), mine);
    writeFile(path("folder/a.png"), mine);
    ASSERT_TRUE(QFile::link(notes, path("out/a.png")));
    const QByteArray notesBefore = contents(notes);

    const struct {
        QStringList args;
        QString kept;     // the taken name, unchanged
        QString written;  // where the picture goes
    } cases[] = {
        {{photo, "-o", path("trip")}, path("trip/a.png"), path("trip/a-2.png")},
        {{photo, "-o", path("trip2/"), "--format", "jpg"}, path("trip2/a.jpg"), path("trip2/a-2.jpg")},
        {{photo, "-o", path("single.png")}, path("single.png"), path("single-2.png")},
        {{photo, "-o", path("folder")}, path("folder/a.png"), path("folder/a-2.png")},
        {{photo, "-o", path("out")}, path("out/a.png"), path("out/a-2.png")},
        {{photo, "-o", path("out/a.png")}, path("out/a.png"), path("out/a-3.png")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliRun r = runCli(QStringList{"render"} + c.args);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(c.written)) << "the name used is printed: " << r.out.toStdString();
        EXPECT_FALSE(QImage(c.written).isNull());
        if (isLink(c.kept)) EXPECT_EQ(QFile::symLinkTarget(c.kept), notes);
        else EXPECT_EQ(contents(c.kept), mine);
    }
    EXPECT_EQ(contents(notes), notesBefore) << "nothing is written through a link";

    // Asked to overwrite: the file is replaced; the link is replaced itself and its target kept.
    for (const QString& taken : {path("trip/a.png"), path("out/a.png")}) {
        const QString folder = QFileInfo(taken).path();
        const CliRun r = runCli({"render", photo, "-o", folder, "--overwrite"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_FALSE(isLink(taken));
        EXPECT_EQ(QImage(taken).size(), QSize(90, 60)) << taken.toStdString();
        EXPECT_FALSE(QFile::exists(folder + "/a-4.png"));
    }
    EXPECT_EQ(contents(notes), notesBefore);
    EXPECT_EQ(QDir(path("trip")).entryList(QDir::Hidden | QDir::Files), (QStringList{"a-2.png", "a.jpg", "a.png"}))
        << "no temporary file is left";
}

// The other writing commands follow the same rule: subjects' masks and outline's picture.
TEST_F(CliFiles, SubjectsAndOutlineNeverReplaceAFileUnlessAsked) {
    ASSERT_TRUE(QFile::link(notes, path("out/subject-1.png")));
    const QByteArray notesBefore = contents(notes);
    CliRun r = runCli({"subjects", kPhoto, "-o", path("out"), "--engine", "classical"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("subject-1-2.png bounds ")) << r.out.toStdString();
    EXPECT_EQ(QImage(path("out/subject-1-2.png")).size(), QSize(320, 213));
    EXPECT_TRUE(isLink(path("out/subject-1.png")));
    EXPECT_EQ(contents(notes), notesBefore);
    r = runCli({"subjects", kPhoto, "-o", path("out"), "--engine", "classical", "--overwrite"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(isLink(path("out/subject-1.png")));
    EXPECT_EQ(contents(notes), notesBefore);

    const QString mask = path("mask.png");
    ASSERT_TRUE(tessivo::test::discMask(60, 40, 30, 20, 12).save(mask));
    writeFile(path("outline.png"), "mine");
    r = runCli({"outline", mask, "-o", path("outline.png")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(contents(path("outline.png")), "mine");
    EXPECT_TRUE(r.out.contains(path("outline-2.png"))) << r.out.toStdString();
    EXPECT_FALSE(QImage(path("outline-2.png")).isNull());
}

// Inputs that are not regular files end at once with the reason, for every command and option
// that reads a file; nothing is written.
TEST_F(CliFiles, InputsThatAreNoRegularFilesAreRefusedUnread) {
    const QString fifo = path("f.jpg"), loop = path("loop.jpg"), dangling = path("dangling.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(loop, loop));
    ASSERT_TRUE(QFile::link(path("gone.jpg"), dangling));
    const QString out = path("result.png");
    const struct {
        QStringList args;
        QString message;
        int code;  // options are read while the arguments are (exit 2)
    } cases[] = {
        {{"render", fifo, "-o", out}, fifo + ": not a regular file", 1},
        {{"render", "/dev/zero", "-o", out}, "/dev/zero: not a regular file", 1},
        {{"render", photo, "-o", out, "--mask", fifo}, fifo + ": not a regular file", 2},
        {{"render", photo, "-o", out, "--sticker", fifo}, fifo + ": not a regular file", 2},
        {{"subjects", fifo, "-o", path("masks"), "--engine", "classical"}, fifo + ": not a regular file", 1},
        {{"outline", fifo, "-o", out}, fifo + ": not a regular file", 1},
        {{"render", loop, "-o", out}, loop + ": a loop of symbolic links", 1},
        {{"render", dangling, "-o", out}, dangling + ": a symbolic link to a missing file", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliRun r = runCli(c.args);
        EXPECT_EQ(r.exitCode, c.code) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_FALSE(QFile::exists(path("masks")));
}

// A path is named once in a message, however the command reads it.
TEST_F(CliFiles, MessagesNameThePathOnce) {
    const QString cut = path("cut.jpg");
    writeFile(cut, contents(photo).left(600));
    const QList<QStringList> runs = {
        {"render", cut, "-o", path("x.png")},
        {"subjects", cut, "-o", path("masks")},
        {"render", photo, "-o", path("x.png"), "--mask", cut},
        {"render", photo, "-o", path("x.png"), "--sticker", cut},
    };
    for (const QStringList& args : runs) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CliRun r = runCli(args);
        EXPECT_GT(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.err.count(cut), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("truncated")) << r.err.toStdString();
    }
}

// "--" ends the options: a photo whose name starts with "-" is read, and "--help" after it is a name.
TEST_F(CliFiles, DoubleDashEndsTheOptions) {
    const QString dashed = path("trip/-dash.jpg");
    ASSERT_TRUE(QFile::copy(photo, dashed));
    const QString trip = path("trip");
    CliRun r = runCli({"render", "-o", path("dash.png"), "--", "-dash.jpg"}, trip);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QImage(path("dash.png")).size(), QSize(90, 60));
    r = runCli({"outline", "-o", path("help.png"), "--", "--help"}, trip);
    EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains("--help: no such file")) << r.err.toStdString();
    r = runCli({"subjects", "-o", path("masks"), "--engine", "classical", "--", "-dash.jpg"}, trip);
    EXPECT_NE(r.exitCode, 2) << "the photo is taken as a photo: " << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("unknown option")) << r.err.toStdString();
}

// The subject engine's lines say what happened: a model file that cannot be used never claims to
// serve before saying so, and a TESSIVO_SUBJECT_MODEL that names no file is named.
TEST_F(CliFiles, SubjectModelLinesSayWhatHappened) {
    writeFile(path("broken.onnx"), QByteArray(4096, 'x'));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("TESSIVO_NO_MODELS"));
    environment.remove(QStringLiteral("TESSIVO_SUBJECT_ENGINE"));
    environment.insert(QStringLiteral("TESSIVO_MODELS_DIR"), path("no-models"));  // no FastSAM either
    environment.insert(QStringLiteral("TESSIVO_SUBJECT_MODEL"), path("broken.onnx"));
    CliRun r = runCli({"subjects", kPhoto, "-o", path("masks")}, {}, environment);
    EXPECT_EQ(r.exitCode, 0) << "the classical engine answers: " << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(path("broken.onnx") + " cannot be used")) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("found by the learned engine")) << r.err.toStdString();

    const QString missing = path("nowhere/model.onnx");
    environment.insert(QStringLiteral("TESSIVO_SUBJECT_MODEL"), missing);
    for (const QStringList& engine : {QStringList{}, QStringList{"--engine", "learned"}}) {
        r = runCli(QStringList{"subjects", kPhoto, "-o", path("masks")} + engine, {}, environment);
        EXPECT_TRUE(r.err.contains("TESSIVO_SUBJECT_MODEL names " + missing + ": no such file")) << r.err.toStdString();
    }
}
