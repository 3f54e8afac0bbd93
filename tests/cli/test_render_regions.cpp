// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of tessivo-cli render's region options: a region keeps colour over a mono photo, and a
// malformed region is a clear error.
#include "support/test_support.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Returns the exit code, or -1 on a crash or after 120 seconds. stderr is copied only when errors
// is given and the process finished.
int runCli(const QStringList& args, QString* errors = nullptr) {
    QProcess process;
    process.start(QStringLiteral(TESSIVO_CLI_PATH), args);
    if (!process.waitForFinished(120000)) return -1;
    if (errors) *errors = QString::fromUtf8(process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Grey means red, green and blue all lie within 3 of each other, which allows small rounding in
// the mono conversion.
bool isGrey(QColor c) { return std::abs(c.red() - c.green()) <= 3 && std::abs(c.green() - c.blue()) <= 3; }

}  // namespace

TEST(RenderRegions, RegionKeepsColourOverAMonoPhoto) {
    QTemporaryDir dir;
    const QString photo = dir.filePath("photo.png"), out = dir.filePath("out.png");
    // A strongly coloured photo, so any pixel left in colour fails isGrey.
    ASSERT_TRUE(tessivo::test::solidImage(300, 200, QColor(220, 60, 40)).save(photo));
    QString errors;
    // The region is a shape name followed by four numbers. Here shape1 is centred at 0.5, 0.5 and
    // 0.3 wide and tall, drawn with no stroke so the border does not colour the pixels tested.
    ASSERT_EQ(runCli({"render", photo, "-o", out, "--region", "shape1,0.5,0.5,0.3,0.3", "--region-stroke", "none"}, &errors), 0)
        << errors.toStdString();
    const QImage rendered(out);
    ASSERT_EQ(rendered.size(), QSize(300, 200));
    // (150, 100) is the centre of the 300 x 200 photo, inside the region.
    EXPECT_FALSE(isGrey(rendered.pixelColor(150, 100)));  // inside the region: colour kept
    EXPECT_TRUE(isGrey(rendered.pixelColor(10, 10)));     // outside: mono
}

TEST(RenderRegions, BadRegionIsAClearError) {
    QTemporaryDir dir;
    const QString photo = dir.filePath("photo.png");
    ASSERT_TRUE(tessivo::test::solidImage(30, 20, Qt::blue).save(photo));
    QString errors;
    // shape99 is not a known shape, so the region is rejected and stderr must name --region.
    EXPECT_NE(runCli({"render", photo, "-o", dir.filePath("o.png"), "--region", "shape99,0.5,0.5,0.3,0.3"}, &errors), 0);
    EXPECT_TRUE(errors.contains("--region")) << errors.toStdString();
}
