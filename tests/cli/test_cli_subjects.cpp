// SPDX-License-Identifier: GPL-3.0-or-later
// tessivo-cli subjects, run as a separate process on a real photo (the espresso cup of the
// segmentation tests): automatic recognition, a stroke, and the errors.
#include "recognition_sizes.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Result of one CLI run; exitCode stays -1 unless the process ended normally, so a crash never
// reads as a real exit code.
struct CliRun {
    int exitCode = -1;
    QString out, err;
};

// Runs the CLI with "subjects" put in front of args and returns its exit code, stdout and stderr.
// TESSIVO_MODELS_DIR is set only when modelsDir is not empty; otherwise the child gets the
// inherited environment unchanged. The wait is up to 180 seconds, since recognition on a real
// photo can be slow.
CliRun runSubjects(const QStringList& args, const QString& modelsDir = {}) {
    QProcess process;
    if (!modelsDir.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TESSIVO_MODELS_DIR"), modelsDir);
        process.setProcessEnvironment(environment);
    }
    process.start(QStringLiteral(TESSIVO_CLI_PATH), QStringList{QStringLiteral("subjects")} + args);
    process.waitForFinished(180000);
    // A crashed process reports -1 here, so the tests tell a crash apart from an exit code of 1 or
    // 2.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

const QString kPhoto = QStringLiteral(TESSIVO_SEGMENTATION_FIXTURES "/coffee.jpg");

}  // namespace

// Each stdout line must name subject-N.png in order, starting at 1, and each named mask file must
// exist at the photo's size.
TEST(CliSubjects, writesOneMaskPerSubjectAtThePhotoSize) {
    QTemporaryDir dir;
    const CliRun r = runSubjects({kPhoto, "-o", dir.path(), "--engine", "classical"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.trimmed().split('\n');
    ASSERT_FALSE(lines.isEmpty());
    // " selected" is counted over the whole output, so exactly one subject line carries the mark.
    EXPECT_EQ(r.out.count(QStringLiteral(" selected")), 1) << r.out.toStdString();
    for (int i = 0; i < lines.size(); ++i) {
        EXPECT_TRUE(lines[i].startsWith(QStringLiteral("subject-%1.png bounds ").arg(i + 1))) << lines[i].toStdString();
        const QImage mask(dir.filePath(QStringLiteral("subject-%1.png").arg(i + 1)));
        // 320 x 213 is the size of coffee.jpg, so the mask is not downscaled.
        EXPECT_EQ(mask.size(), QSize(320, 213));
        EXPECT_TRUE(mask.isGrayscale());
    }
    // The cup stands in the middle of the photo.
    const QImage first(dir.filePath("subject-1.png"));
    // (150, 120) lies on the cup and must be fully white (255). (310, 10), near the top-right
    // corner, must be fully black (0).
    EXPECT_EQ(qGray(first.pixel(150, 120)), 255);
    EXPECT_EQ(qGray(first.pixel(310, 10)), 0);
}

TEST(CliSubjects, findsTheSubjectUnderAStroke) {
    QTemporaryDir dir;
    // The stroke is x,y points joined by ';'. These four run along y = 118 from x = 100 to x =
    // 190, across the cup.
    const CliRun r = runSubjects({kPhoto, "-o", dir.path(), "--engine", "classical", "--stroke", "100,118;130,118;160,118;190,118"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("subject-1.png bounds ")) << r.out.toStdString();
    // With a stroke the single output line is also the selected one.
    EXPECT_TRUE(r.out.trimmed().endsWith(" selected"));
    const QImage mask(dir.filePath("subject-1.png"));
    ASSERT_EQ(mask.size(), QSize(320, 213));
    EXPECT_EQ(qGray(mask.pixel(150, 118)), 255);
    // A stroke gives one subject only, so no second mask is written.
    EXPECT_FALSE(QFile::exists(dir.filePath("subject-2.png")));
}

// Exit code 1 means the input could not be used (unreadable photo, no subject, missing model).
// Exit code 2 means the command line itself is wrong.
TEST(CliSubjects, failsClearly) {
    QTemporaryDir dir;
    QFile garbage(dir.filePath("garbage.jpg"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // 300 'z' bytes under a .jpg name, so the photo cannot be decoded.
    garbage.write(QByteArray(300, 'z'));
    garbage.close();
    const QString flat = dir.filePath("flat.png");
    ASSERT_TRUE(tessivo::test::solidImage(120, 80, QColor(80, 90, 100)).save(flat));
    const QString out = dir.filePath("out");
    // Each case gives the arguments, the exit code expected and a text stderr must contain.
    const struct {
        QStringList args;
        int code;
        const char* message;
    } cases[] = {
        {{dir.filePath("garbage.jpg"), "-o", out}, 1, "cannot read"},
        {{dir.filePath("missing.jpg"), "-o", out}, 1, "cannot read"},
        {{flat, "-o", out, "--engine", "classical"}, 1, "no subject found"},
        {{kPhoto, "-o", out, "--engine", "fast"}, 2, "unknown engine 'fast'"},
        {{kPhoto, "-o", out, "--stroke", "10;20"}, 2, "--stroke needs points"},
        {{kPhoto, "-o", out, "--stroke", "a,b"}, 2, "--stroke needs points"},
        {{kPhoto}, 2, "usage: subjects"},
        {{kPhoto, "-o", out, "--bogus"}, 2, "unknown option '--bogus'"},
    };
    for (const auto& c : cases) {
        // No models dir is passed, so these runs see the inherited environment.
        const CliRun r = runSubjects(c.args);
        EXPECT_EQ(r.exitCode, c.code) << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.message))) << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
    }
    // No failing run may leave a mask behind in the shared out folder.
    EXPECT_FALSE(QFile::exists(dir.filePath("out/subject-1.png")));
    // A forced model engine without its model file says so rather than quietly using another engine.
    const CliRun model = runSubjects({kPhoto, "-o", out, "--engine", "model"}, dir.path());
    EXPECT_EQ(model.exitCode, 1) << model.err.toStdString();
    EXPECT_TRUE(model.err.contains("the model engine needs FastSAM")) << model.err.toStdString();
}

// Photos too small or too thin for recognition (which once crashed it) have no subject, found
// automatically or under a stroke; photos just inside the limits are looked at as usual.
TEST(CliSubjects, photosOfEverySizeEndCleanlyAndThoseOutsideTheLimitsHaveNoSubject) {
    QTemporaryDir dir;
    // Each listed size is drawn as a disc photo and tried twice: once with no stroke, and once
    // with a one-point stroke at the centre.
    for (const tessivo::test::RecognitionSize& c : tessivo::test::kRecognitionSizes) {
        const QString size = QStringLiteral("%1x%2").arg(c.size.width()).arg(c.size.height());
        SCOPED_TRACE(size.toStdString());
        const QString photo = dir.filePath(size + ".png");
        ASSERT_TRUE(tessivo::test::discPhoto(c.size).save(photo));
        // Integer halves give the centre, e.g. 7 x 3 gives "3,1".
        const QString middle = QStringLiteral("%1,%2").arg(c.size.width() / 2).arg(c.size.height() / 2);
        for (const QStringList& extra : {QStringList(), QStringList{"--stroke", middle}}) {
            const CliRun r = runSubjects(QStringList{photo, "-o", dir.filePath("out-" + size), "--engine", "classical"} + extra);
            if (c.tooSmallOrThin) {
                EXPECT_EQ(r.exitCode, 1) << extra.join(' ').toStdString() << ": " << r.err.toStdString();
                EXPECT_TRUE(r.err.contains("no subject found")) << r.err.toStdString();
            } else {
                // Inside the limits a subject may or may not be found; only a clean exit with 0 or
                // 1 is required, never a crash.
                EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1) << extra.join(' ').toStdString() << ": " << r.err.toStdString();
            }
        }
    }
}
