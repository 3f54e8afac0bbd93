// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file is the app's own: never read or written through a symbolic link, nor opened when
// it is not a regular file. A link in its place is renamed aside (the link itself) and a fresh file
// written; its target stays as it was.
#include "app/preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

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

// QSettings opens the file and its lock file itself and would wait forever on a FIFO (the app would
// never start). Anything in either place that is not a regular file of a sensible size is renamed
// aside unopened, and the settings start fresh and are written.
TEST(Preferences, AFifoFolderOrHugeFileInPlaceOfTheSettingsOrTheirLockIsRenamedAside) {
    enum class Kind { fifo, folder, huge };
    const struct {
        const char* name;
        const char* fileName;
        Kind kind;
        const char* keptPattern;
    } cases[] = {{"settings as a FIFO", "Tessivo.conf", Kind::fifo, "Tessivo-unreadable-*.conf"},
                 {"lock file as a FIFO", "Tessivo.conf.lock", Kind::fifo, "Tessivo.conf-unreadable-*.lock"},
                 {"settings as a folder", "Tessivo.conf", Kind::folder, "Tessivo-unreadable-*.conf"},
                 {"settings of 2 MB", "Tessivo.conf", Kind::huge, "Tessivo-unreadable-*.conf"}};
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString settings = dir.filePath("Tessivo.conf"), special = dir.filePath(c.fileName);
        switch (c.kind) {
        case Kind::fifo: ASSERT_EQ(::mkfifo(QFile::encodeName(special).constData(), 0600), 0) << c.name; break;
        case Kind::folder: ASSERT_TRUE(QDir().mkpath(special)) << c.name; break;
        case Kind::huge: {
            QFile file(special);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("[General]\ntessivo.completedFirstCapture=true\n" + QByteArray(2 * 1024 * 1024, '#'));
            break;
        }
        }
        {
            Preferences preferences(settings);
            EXPECT_FALSE(preferences.boolValue(Preferences::completedFirstCaptureKey)) << c.name;
            preferences.setBool(Preferences::entityGuideCompletedKey, true);
            preferences.sync();
        }
        EXPECT_TRUE(QFileInfo(settings).isFile()) << c.name;
        EXPECT_TRUE(Preferences(settings).boolValue(Preferences::entityGuideCompletedKey)) << c.name;
        EXPECT_EQ(QDir(dir.path()).entryList({c.keptPattern}, QDir::AllEntries | QDir::System).size(), 1) << c.name;
    }
}
