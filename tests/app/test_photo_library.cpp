// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the photo library: folder access, file formats, never overwriting, and failed writes
// leaving nothing behind.
#include "app/photo_library.h"
#include "app/preferences.h"
#include "test_support.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tessivo;
using Status = PhotoLibrary::AuthorizationStatus;

namespace {

// Each writeChunk writes a third of the chunk and reports that count, for example 3000 bytes asked
// gives 1000 written. writeImage therefore sees a short write, and AFailedWriteLeavesNoFile checks
// that it fails with nothing left behind.
class FailingLibrary : public PhotoLibrary {
public:
    using PhotoLibrary::PhotoLibrary;

protected:
    qint64 writeChunk(QFileDevice& file, const char* data, qint64 size) override {
        file.write(data, size / 3);
        return size / 3;  // a short write: the device ran out of space
    }
};

// Looks into the folder while the photo is being written, as a kill at that moment would leave it.
class WatchedLibrary : public PhotoLibrary {
public:
    using PhotoLibrary::PhotoLibrary;
    // Every entry named Tessivo_* seen in the folder at any chunk. It stays empty only if no such
    // name existed while the data was being written.
    QStringList seenWhileWriting;

protected:
    qint64 writeChunk(QFileDevice& file, const char* data, qint64 size) override {
        // Hidden and System are included, so a partly written file under a photo name is caught
        // even when hidden. Names that do not start with "Tessivo_" do not match.
        seenWhileWriting += QDir(folder()).entryList({"Tessivo_*"}, QDir::Files | QDir::Hidden | QDir::System);
        // Then the real write runs, so the save still succeeds.
        return PhotoLibrary::writeChunk(file, data, size);
    }
};

// The first n bytes, or an empty array if the file cannot be opened, so a comparison fails instead
// of reading a missing file.
QByteArray head(const QString& path, int n) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(n) : QByteArray();
}

// Hidden files are listed too, so a leftover temporary dotfile makes the folder non-empty.
QStringList allFiles(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

}  // namespace

// A folder that does not exist yet is notDetermined. Requesting access creates the whole
// a/b/Tessivo chain and answers authorized. A path that is a regular file is denied at once, and a
// folder below a file cannot be created, so that request answers denied.
TEST(PhotoLibrary, AccessFollowsTheFolder) {
    QTemporaryDir dir;
    PhotoLibrary fresh(dir.filePath("a/b/Tessivo"));
    EXPECT_EQ(fresh.authorizationStatus(), Status::notDetermined);
    Status answer = Status::notDetermined;
    fresh.requestAuthorization([&](Status s) { answer = s; });
    // answer is already set when requestAuthorization returns, so the callback ran during the
    // call.
    EXPECT_EQ(answer, Status::authorized);
    EXPECT_TRUE(QFileInfo(fresh.folder()).isDir());
    EXPECT_EQ(fresh.authorizationStatus(), Status::authorized);

    QFile plain(dir.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    PhotoLibrary notAFolder(plain.fileName());
    EXPECT_EQ(notAFolder.authorizationStatus(), Status::denied);
    PhotoLibrary impossible(plain.fileName() + "/Tessivo");
    impossible.requestAuthorization([&](Status s) { answer = s; });
    EXPECT_EQ(answer, Status::denied);
    // limited still allows saving; only denied refuses it.
    EXPECT_FALSE(PhotoLibrary::allowsSaving(Status::denied));
    EXPECT_TRUE(PhotoLibrary::allowsSaving(Status::limited));
}

// By default the folder ends in /Tessivo. A set value loses its trailing slash, and "~" or "~/…"
// expands to the home folder.
TEST(PhotoLibrary, FolderComesFromThePreferences) {
    QTemporaryDir dir;
    Preferences preferences(dir.filePath("prefs.ini"));
    EXPECT_TRUE(PhotoLibrary::folderFromPreferences(preferences).endsWith("/Tessivo"));
    preferences.setText(PhotoLibrary::folderPreferenceKey, dir.filePath("elsewhere/"));
    EXPECT_EQ(PhotoLibrary::folderFromPreferences(preferences), dir.filePath("elsewhere"));
    // "~" is the home folder; other relative paths stay relative, and such a library is denied.
    const struct {
        const char* setting;
        QString folder;
    } cases[] = {{"~", QDir::homePath()}, {"~/Pictures/Mine/", QDir::homePath() + "/Pictures/Mine"}, {"photos/Tessivo", "photos/Tessivo"}};
    for (const auto& c : cases) {
        preferences.setText(PhotoLibrary::folderPreferenceKey, c.setting);
        EXPECT_EQ(PhotoLibrary::folderFromPreferences(preferences), c.folder) << c.setting;
    }
    PhotoLibrary relative("photos/Tessivo");
    EXPECT_EQ(relative.authorizationStatus(), Status::denied);
    Status answer = Status::notDetermined;
    relative.requestAuthorization([&](Status s) { answer = s; });
    EXPECT_EQ(answer, Status::denied);
}

// The format follows real transparency, not whether the pixel format has alpha. Fully opaque
// ARGB32 still becomes JPEG, while one pixel with alpha 0 makes it PNG. Each file's leading
// signature bytes are checked against its suffix.
TEST(PhotoLibrary, OpaqueImagesBecomeJpegAndTransparentOnesPng) {
    QTemporaryDir dir;
    PhotoLibrary library(dir.path());
    QImage opaqueWithAlpha = test::gradientPhoto(64, 48).convertToFormat(QImage::Format_ARGB32);
    QImage transparent = opaqueWithAlpha.copy();
    transparent.setPixel(3, 3, qRgba(10, 20, 30, 0));
    const struct {
        QImage image;
        const char* suffix;
        QByteArray magic;
    } cases[] = {{test::gradientPhoto(64, 48), ".jpg", "\xFF\xD8\xFF"},
                 {opaqueWithAlpha, ".jpg", "\xFF\xD8\xFF"},
                 {transparent, ".png", "\x89PNG"}};
    for (const auto& c : cases) {
        const auto result = library.writeImage(c.image);
        ASSERT_TRUE(result.saved) << result.error.toStdString();
        EXPECT_TRUE(result.filePath.endsWith(c.suffix)) << result.filePath.toStdString();
        EXPECT_EQ(head(result.filePath, c.magic.size()), c.magic);
        EXPECT_EQ(QImage(result.filePath).size(), QSize(64, 48));
    }
    // Three saves close together still give three files, so names never collide.
    EXPECT_EQ(allFiles(dir.path()).size(), 3) << "every save is a new file";
}

// Names follow Tessivo_yyyyMMdd_HHmmss.jpg. The test takes both this second's name and the next
// one's, so the plain name is taken whichever second writeImage runs in, and the library adds
// "_2".
TEST(PhotoLibrary, ExistingFilesAreNeverOverwritten) {
    QTemporaryDir dir;
    PhotoLibrary library(dir.path());
    // Take the names of this second and the next one.
    const QDateTime now = QDateTime::currentDateTime();
    for (const QDateTime& t : {now, now.addSecs(1)}) {
        QFile existing(dir.filePath("Tessivo_" + t.toString("yyyyMMdd_HHmmss") + ".jpg"));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("keep me");
    }
    const auto result = library.writeImage(test::gradientPhoto(32, 32));
    ASSERT_TRUE(result.saved);
    EXPECT_TRUE(result.filePath.endsWith("_2.jpg")) << result.filePath.toStdString();
    for (const QString& name : allFiles(dir.path()))
        if (!name.endsWith("_2.jpg")) {
            EXPECT_EQ(head(dir.filePath(name), 7), "keep me") << name.toStdString();
        }
}

// A photo's name appears only with its whole content: a save killed part-way leaves no photo,
// empty or cut short, under a photo name. Files saved this way are readable by others like any photo.
TEST(PhotoLibrary, APhotoNameNeverExistsBeforeItsContent) {
    QTemporaryDir dir;
    WatchedLibrary library(dir.path());
    const auto result = library.writeImage(test::gradientPhoto(1600, 1200));
    ASSERT_TRUE(result.saved) << result.error.toStdString();
    EXPECT_TRUE(library.seenWhileWriting.isEmpty()) << library.seenWhileWriting.join(", ").toStdString();
    // Afterwards the photo is the only file, so nothing temporary is left beside it.
    EXPECT_EQ(allFiles(dir.path()), QStringList{QFileInfo(result.filePath).fileName()});
    EXPECT_EQ(QImage(result.filePath).size(), QSize(1600, 1200));
    // ReadOther: other users can read the saved photo.
    EXPECT_TRUE(QFileInfo(result.filePath).permissions().testFlag(QFileDevice::ReadOther));
}

// The short writes make writeImage fail with a message and leave the folder empty. A null image
// also fails, because there is nothing to encode.
TEST(PhotoLibrary, AFailedWriteLeavesNoFile) {
    QTemporaryDir dir;
    FailingLibrary library(dir.path());
    const auto result = library.writeImage(test::gradientPhoto(800, 600));
    EXPECT_FALSE(result.saved);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_TRUE(allFiles(dir.path()).isEmpty()) << allFiles(dir.path()).join(", ").toStdString();
    EXPECT_FALSE(PhotoLibrary(dir.path()).writeImage(QImage()).saved) << "nothing to encode";
}
