// The settings file is the app's own: never read or written through a symbolic link. A link in its
// place is renamed aside (the link itself) and a fresh file written; its target stays as it was.
#include "app/preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tessivo;

TEST(Preferences, ALinkedSettingsFileIsRenamedAsideAndItsTargetKept) {
    QTemporaryDir dir;
    const QString notes = dir.filePath("notes.txt"), settings = dir.filePath("config/Tessivo.conf");
    const QByteArray notesText = "[General]\ntessivo.completedFirstCapture=true\nmy notes\n";
    {
        QFile file(notes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(notesText);
    }
    ASSERT_TRUE(QDir().mkpath(dir.filePath("config")));
    ASSERT_TRUE(QFile::link(notes, settings));
    {
        Preferences preferences(settings);
        EXPECT_FALSE(preferences.boolValue(Preferences::completedFirstCaptureKey)) << "the link's target is not read";
        preferences.setBool(Preferences::entityGuideCompletedKey, true);
        preferences.sync();
    }
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), notesText);
    EXPECT_FALSE(QFileInfo(settings).isSymLink());
    EXPECT_TRUE(Preferences(settings).boolValue(Preferences::entityGuideCompletedKey));
    const QStringList kept = QDir(dir.filePath("config")).entryList({"Tessivo-unreadable-*.conf"}, QDir::Files | QDir::System);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(QFileInfo(dir.filePath("config/" + kept[0])).symLinkTarget(), notes);
}

// The app's own settings live where QSettings keeps them, so the check above guards the real file.
TEST(Preferences, TheDefaultPathIsWhereQSettingsWrites) {
    EXPECT_EQ(Preferences::defaultPath(), QSettings().fileName());
}
