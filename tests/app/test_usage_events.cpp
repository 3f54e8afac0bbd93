// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of usage events: value texts, save parameters, and the analytics client existing only with
// a sink.
#include "app/analytics_client.h"
#include "app/usage_events.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace tessivo;

// Each enum value maps to a fixed analytics text that need not match the enum's own name:
// overexposure reports as "summer", newspaper as "old_newspaper" and CameraPosition::other as
// "unknown".
TEST(UsageEvents, ValueTexts) {
    EXPECT_EQ(usageText(PhotoFilter::overexposure), "summer");
    EXPECT_EQ(usageText(PhotoFilter::ccdDiary), "ccd_diary");
    EXPECT_EQ(usageText(PhotoFilter::newspaper), "old_newspaper");
    EXPECT_EQ(usageText(PhotoFilter::filmLeak), "film_leak");
    EXPECT_EQ(usageText(PhotoFrameStyle::none), "none");
    EXPECT_EQ(usageText(PhotoFrameStyle::frame4), "frame4");
    EXPECT_EQ(usageText(FlashMode::automatic), "auto");
    EXPECT_EQ(usageText(CameraPosition::other), "unknown");
    EXPECT_EQ(usageText(CameraPosition::unspecified), "unspecified");
}

TEST(UsageEvents, PhotoSaveParameters) {
    PhotoSaveSummary summary;
    summary.filter = PhotoFilter::polaroid;
    summary.frameStyle = PhotoFrameStyle::frame2;
    summary.stickerCount = 3;
    summary.adjustments.contrast = 1.0005;  // below the tolerance: neutral
    // A caption of only spaces, a newline and a tab counts as no text, so has_nubra_text is false;
    // the padded " hi " below does count.
    summary.caption = " \n\t ";
    const QVariantMap p = UsageEvents::photoSaveParameters(summary);
    EXPECT_EQ(p.value("filter").toString(), "polaroid");
    EXPECT_EQ(p.value("frame_style").toString(), "frame2");
    // sticker_count must arrive as an Int variant, not a double or string, so the sink records a
    // number.
    EXPECT_EQ(p.value("sticker_count").typeId(), QMetaType::Int);
    EXPECT_EQ(p.value("sticker_count").toInt(), 3);
    EXPECT_FALSE(p.value("has_adjustments").toBool());
    EXPECT_FALSE(p.value("has_nubra_text").toBool());
    // The map keeps eight keys even when every flag is false: absent features are reported as
    // false, not left out.
    EXPECT_EQ(p.size(), 8);
    // The values 1.0005 and 1.001 sit on either side of the neutral tolerance, so only the second
    // sets has_adjustments.
    summary.adjustments.contrast = 1.001;
    summary.caption = " hi ";
    const QVariantMap q = UsageEvents::photoSaveParameters(summary);
    EXPECT_TRUE(q.value("has_adjustments").toBool());
    EXPECT_TRUE(q.value("has_nubra_text").toBool());
}

// The settings file is opened without waiting: a FIFO or device in its place (the app would never
// start) is not read, and neither is a file over its limit.
TEST(AnalyticsClient, SettingsThatAreNotARegularFileWithinTheLimitAreIgnoredUnopened) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo.json"), device = dir.filePath("device.json"), huge = dir.filePath("huge.json");
    // The FIFO has no writer, so a blocking open would hang the test; passing shows readSettings
    // checks the file type before opening.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The link leads to an endless character device, which reading to its end would never finish.
    ASSERT_TRUE(QFile::link("/dev/zero", device));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The JSON names a valid sink, but 70 KiB of trailing spaces push the file over the size
        // limit, so only the size can cause the refusal.
        file.write("{\"jsonLinesFile\": \"" + dir.filePath("events.jsonl").toUtf8() + "\"}" + QByteArray(70 * 1024, ' '));
    }
    for (const QString& path : {fifo, device, huge}) EXPECT_FALSE(AnalyticsClient::readSettings(path)) << path.toStdString();
}

// An events file that is a FIFO nobody reads is skipped, not waited on.
TEST(AnalyticsClient, AnEventsFifoWithoutAReaderIsSkipped) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("events.jsonl");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    AnalyticsClient::Settings settings;
    settings.jsonLinesFile = fifo;
    AnalyticsClient client(settings);
    // Opening a FIFO without a reader for writing would block; the call returning shows the event
    // is skipped.
    UsageEvents::nubraOpen(&client);
    // The path is still the FIFO, so the client did not replace it with a regular file.
    EXPECT_FALSE(QFileInfo(fifo).isFile());
}

TEST(AnalyticsClient, ExistsOnlyWithASink) {
    QTemporaryDir dir;
    const QString path = dir.filePath("analytics.json");
    EXPECT_FALSE(AnalyticsClient::readSettings(path));  // absent
    auto write = [&](const QByteArray& text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    write("{ broken");
    EXPECT_FALSE(AnalyticsClient::readSettings(path));
    // Valid JSON that names no sink is refused just like broken JSON.
    write("{}");
    EXPECT_FALSE(AnalyticsClient::readSettings(path));
    // A file: URL is not accepted as an HTTP endpoint, so this settings file has no usable sink.
    write("{\"httpEndpoint\": \"file:///etc/passwd\"}");
    EXPECT_FALSE(AnalyticsClient::readSettings(path));
    write("{\"jsonLinesFile\": \"" + dir.filePath("events.jsonl").toUtf8() + "\"}");
    const auto settings = AnalyticsClient::readSettings(path);
    ASSERT_TRUE(settings);

    AnalyticsClient client(*settings);
    UsageEvents::photoCapture(&client, PhotoFilter::mono, FlashMode::off, CameraPosition::front);
    UsageEvents::nubraOpen(&client);
    UsageEvents::nubraOpen(nullptr);  // absent client: nothing happens
    QFile events(dir.filePath("events.jsonl"));
    ASSERT_TRUE(events.open(QIODevice::ReadOnly));
    // Events are written one JSON object per line; trimming drops the final newline so the split
    // yields exactly two entries.
    const QList<QByteArray> lines = events.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    const QJsonObject first = QJsonDocument::fromJson(lines[0]).object();
    EXPECT_EQ(first.value("name").toString(), "photo_capture");
    const QJsonObject params = first.value("parameters").toObject();
    EXPECT_EQ(params.value("filter").toString(), "mono");
    EXPECT_EQ(params.value("flash_mode").toString(), "off");
    EXPECT_EQ(params.value("camera_position").toString(), "front");
    // nubraOpen carries no parameters, so its line holds an empty parameters object.
    EXPECT_TRUE(QJsonDocument::fromJson(lines[1]).object().value("parameters").toObject().isEmpty());
}
