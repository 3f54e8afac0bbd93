// SPDX-License-Identifier: GPL-3.0-or-later
// The user sticker folder on disk: the index codec, dropping unusable entries one by one, keeping a
// damaged index aside, runs that fail or are cancelled part-way, removal, and the lock against a
// second app. Every test works on real files in a folder of its own.
#include "document/user_sticker_library.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QTemporaryDir>
#include <atomic>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace tessivo;

namespace {

QByteArray pngBytes(int w, int h, QRgb colour) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A sticker whose cut-out differs from every other one made here (the library keeps one copy of a
// cut-out it already holds).
EncodedUserSticker encodedSticker(int w, int h) {
    static std::atomic<QRgb> colour{0xff000001};
    const QRgb c = colour++;
    return {pngBytes(w, h, c), pngBytes(std::max(1, w / 4), std::max(1, h / 4), c), QSize(w, h)};
}

QJsonObject entry(const QString& image, const QString& thumbnail, double createdAt, int w = 10, int h = 20) {
    return QJsonObject{{"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
                       {"imageFileName", image},
                       {"thumbnailFileName", thumbnail},
                       {"createdAt", createdAt},
                       {"pixelWidth", w},
                       {"pixelHeight", h}};
}

class UserStickerLibraryTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString folder = QDir(root.path()).filePath("StickerHistory");
    UserStickerLibrary library{folder, 50};

    QString indexPath() const { return QDir(folder).filePath("index.json"); }
    void writeIndex(const QByteArray& bytes) {
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile file(indexPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void writeIndex(const QJsonArray& array) { writeIndex(QJsonDocument(array).toJson()); }
    QByteArray indexBytes() const {
        QFile file(indexPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QStringList files(const QString& pattern = "*.png") const {
        return QDir(folder).entryList({pattern}, QDir::Files, QDir::Name);
    }
};

}  // namespace

TEST_F(UserStickerLibraryTest, TwoStickersGiveFourFilesAndTwoEntriesTheLaterFirst) {
    const QList<UserStickerAsset> added = library.addEncodedStickers({encodedSticker(300, 200), encodedSticker(120, 240)});
    ASSERT_EQ(added.size(), 2);
    EXPECT_EQ(files().size(), 4);
    for (const auto& asset : added) {
        EXPECT_EQ(asset.imageFileName, "subject_" + asset.id.toString(QUuid::WithoutBraces).toUpper() + ".png");
        EXPECT_EQ(asset.thumbnailFileName, "subject_" + asset.id.toString(QUuid::WithoutBraces).toUpper() + "_thumb.png");
        EXPECT_FALSE(QImage(QDir(folder).filePath(asset.imageFileName)).isNull());
        EXPECT_FALSE(QImage(QDir(folder).filePath(asset.thumbnailFileName)).isNull());
    }
    EXPECT_EQ(added[0].pixelWidth, 300);
    EXPECT_EQ(added[1].pixelHeight, 240);
    EXPECT_GT(added[1].createdAt, added[0].createdAt);

    const QList<UserStickerAsset> loaded = library.loadUserStickers();
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_TRUE(UserStickerLibrary::sameAsset(loaded[0], added[1]));
    EXPECT_TRUE(UserStickerLibrary::sameAsset(loaded[1], added[0]));
    // The index holds exactly the six keys per entry, with the UUID in upper case.
    const QJsonArray array = QJsonDocument::fromJson(indexBytes()).array();
    ASSERT_EQ(array.size(), 2);
    EXPECT_EQ(array[0].toObject().keys().size(), 6);
    EXPECT_EQ(array[0].toObject().value("id").toString(), added[1].id.toString(QUuid::WithoutBraces).toUpper());
}

TEST_F(UserStickerLibraryTest, LoadingNeverCreatesTheFolder) {
    EXPECT_TRUE(library.loadUserStickers().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(UserStickerLibrary(QString()).loadUserStickers().isEmpty());
    EXPECT_TRUE(UserStickerLibrary(QString()).addEncodedStickers({encodedSticker(4, 4)}).isEmpty());
}

TEST_F(UserStickerLibraryTest, UnusableEntriesAreDroppedOneByOneAndTheRestLoad) {
    QJsonObject missingHeight = entry("a.png", "a_t.png", 100);
    missingHeight.remove("pixelHeight");
    QJsonObject badId = entry("b.png", "b_t.png", 100);
    badId["id"] = "not-a-uuid";
    QJsonObject fractionalWidth = entry("c.png", "c_t.png", 100);
    fractionalWidth["pixelWidth"] = 1.5;
    QJsonObject textTime = entry("d.png", "d_t.png", 100);
    textTime["createdAt"] = "yesterday";
    const QJsonArray array{
        entry("old.png", "old_thumb.png", 1000),
        entry("../escape.png", "t.png", 2000),
        entry("dir/inside.png", "t.png", 2000),
        entry("back\\slash.png", "t.png", 2000),
        entry("picture.jpg", "t.png", 2000),
        entry("", "t.png", 2000),
        entry("fine.png", "thumb.gif", 2000),
        missingHeight,
        badId,
        fractionalWidth,
        textTime,
        QJsonValue(42),
        entry("new.png", "new_thumb.png", 3000),
    };
    writeIndex(array);
    const DecodedStickerIndex decoded = UserStickerLibrary::decodeIndex(indexBytes());
    EXPECT_FALSE(decoded.complete);
    const QList<UserStickerAsset> loaded = library.loadUserStickers();
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_EQ(loaded[0].imageFileName, "new.png");
    EXPECT_EQ(loaded[1].imageFileName, "old.png");
}

TEST_F(UserStickerLibraryTest, CreationTimeRoundTripsSoALoadedEntryCanBeRemoved) {
    // A time with more digits than milliseconds, as another writer may have stored it.
    const QJsonArray array{entry("x.png", "x_thumb.png", 787654321.1234567), entry("y.png", "y_thumb.png", 787654000.5)};
    writeIndex(array);
    for (const char* name : {"x.png", "x_thumb.png", "y.png", "y_thumb.png"}) {
        QFile file(QDir(folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QList<UserStickerAsset> loaded = library.loadUserStickers();
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_EQ(loaded[0].createdAt.toMSecsSinceEpoch(), 978307200000 + 787654321123);

    // Written back and read again, the entry is still equal to what was loaded first.
    const DecodedStickerIndex again = UserStickerLibrary::decodeIndex(UserStickerLibrary::encodeIndex(loaded));
    ASSERT_EQ(again.assets.size(), 2);
    EXPECT_TRUE(UserStickerLibrary::sameAsset(again.assets[0], loaded[0]));

    ASSERT_TRUE(library.removeUserSticker(loaded[0]));
    EXPECT_EQ(files(), QStringList({"y.png", "y_thumb.png"}));
    const QList<UserStickerAsset> left = library.loadUserStickers();
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(UserStickerLibrary::sameAsset(left[0], loaded[1]));
}

TEST_F(UserStickerLibraryTest, RemovingAnEntryThatIsNotInTheIndexChangesNothing) {
    const QList<UserStickerAsset> added = library.addEncodedStickers({encodedSticker(30, 30)});
    ASSERT_EQ(added.size(), 1);
    const QByteArray before = indexBytes();

    UserStickerAsset other = added[0];
    other.pixelWidth += 1;  // same id, different entry
    EXPECT_FALSE(library.removeUserSticker(other));
    UserStickerAsset unknown = added[0];
    unknown.id = QUuid::createUuid();
    EXPECT_FALSE(library.removeUserSticker(unknown));
    EXPECT_EQ(indexBytes(), before);
    EXPECT_EQ(files().size(), 2);
}

TEST_F(UserStickerLibraryTest, AnIndexThatDoesNotParseIsKeptAsideBeforeANewOneIsWritten) {
    const QByteArray cases[] = {"[{\"id\": \"trunc", "{\"not\": \"an array\"}", "\xff\xfe garbage"};
    for (const QByteArray& damaged : cases) {
        QDir(folder).removeRecursively();
        writeIndex(damaged);
        EXPECT_TRUE(library.loadUserStickers().isEmpty());
        // Loading alone leaves the file as it is.
        EXPECT_EQ(indexBytes(), damaged);

        const auto added = library.addEncodedStickers({encodedSticker(40, 40)});
        ASSERT_EQ(added.size(), 1);
        EXPECT_EQ(library.loadUserStickers().size(), 1);
        const QStringList kept = files("index-unreadable-*.json");
        ASSERT_EQ(kept.size(), 1) << damaged.constData();
        QFile copy(QDir(folder).filePath(kept[0]));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), damaged);
    }
}

// The index is never read or replaced through a symbolic link, and one larger than the limit is not
// read: either is renamed aside (a link as the link itself) before a fresh index is written, and what
// a link points to stays as it was.
TEST_F(UserStickerLibraryTest, ALinkedOrOversizedIndexIsRenamedAsideUnreadAndUnreplaced) {
    const QString notes = root.filePath("notes.txt"), otherIndex = root.filePath("other-index.json");
    const QByteArray notesText = "my own notes\n";
    const QByteArray validIndex = QJsonDocument(QJsonArray{entry("a.png", "a_thumb.png", 100)}).toJson();
    for (const auto& [path, bytes] : {std::pair{notes, notesText}, std::pair{otherIndex, validIndex}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const struct {
        const char* name;
        QString linkTarget;  // empty: a regular index past the size limit
    } cases[] = {{"link to a notes file", notes}, {"link to an index elsewhere", otherIndex}, {"oversized index", {}}};
    for (const auto& c : cases) {
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        if (c.linkTarget.isEmpty()) writeIndex(validIndex + QByteArray(UserStickerLibrary::maximumIndexBytes, ' '));
        else ASSERT_TRUE(QFile::link(c.linkTarget, indexPath()));
        EXPECT_TRUE(library.loadUserStickers().isEmpty()) << c.name;

        const auto added = library.addEncodedStickers({encodedSticker(40, 40)});
        ASSERT_EQ(added.size(), 1) << c.name;
        EXPECT_FALSE(QFileInfo(indexPath()).isSymLink()) << c.name;
        EXPECT_EQ(library.loadUserStickers().size(), 1) << c.name;
        const QStringList kept = QDir(folder).entryList({"index-unreadable-*.json"}, QDir::Files | QDir::System);
        ASSERT_EQ(kept.size(), 1) << c.name;
        const QFileInfo keptInfo(QDir(folder).filePath(kept[0]));
        if (c.linkTarget.isEmpty()) {
            EXPECT_GT(keptInfo.size(), UserStickerLibrary::maximumIndexBytes) << c.name;
        } else {
            EXPECT_TRUE(keptInfo.isSymLink()) << c.name;
            EXPECT_EQ(keptInfo.symLinkTarget(), c.linkTarget) << c.name;
        }
    }
    QFile notesFile(notes), otherFile(otherIndex);
    ASSERT_TRUE(notesFile.open(QIODevice::ReadOnly) && otherFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(notesFile.readAll(), notesText);
    EXPECT_EQ(otherFile.readAll(), validIndex);
}

// A FIFO where the index or its lock file belongs is never opened (opening one waits for a writer
// that never comes): a run renames it aside, writes a fresh index and leaves no lock file behind.
TEST_F(UserStickerLibraryTest, AFifoInPlaceOfTheIndexOrItsLockIsRenamedAsideUnopened) {
    const struct {
        const char* name;
        const char* fifo;
        const char* keptPattern;
    } cases[] = {{"index", "index.json", "index-unreadable-*.json"},
                 {"lock file", "index.json.lock", "index.json-unreadable-*.lock"}};
    for (const auto& c : cases) {
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString fifo = QDir(folder).filePath(c.fifo);
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0) << c.name;
        EXPECT_TRUE(library.loadUserStickers().isEmpty()) << c.name;

        const auto added = library.addEncodedStickers({encodedSticker(30, 30)});
        ASSERT_EQ(added.size(), 1) << c.name;
        EXPECT_EQ(library.loadUserStickers().size(), 1) << c.name;
        EXPECT_TRUE(library.removeUserSticker(added[0])) << c.name;
        const QStringList kept = QDir(folder).entryList({c.keptPattern}, QDir::System);
        ASSERT_EQ(kept.size(), 1) << c.name;
        EXPECT_EQ(QFileInfo(QDir(folder).filePath(kept[0])).isFile(), false) << c.name << ": the FIFO itself is kept";
        EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath("index.json.lock"))) << c.name;
    }
}

// The folder is the app's own too: a link in its place (to a folder of the user's, or dangling) is
// renamed aside as the link itself, nothing is read or written where it points, and a fresh folder
// takes the name. A file in its place is kept aside the same way.
TEST_F(UserStickerLibraryTest, ALinkOrFileInPlaceOfTheFolderIsRenamedAsideAndAFreshFolderMade) {
    const QString documents = root.filePath("Documents");
    const QByteArray userIndex = QJsonDocument(QJsonArray{entry("a.png", "a_thumb.png", 100)}).toJson();
    const struct {
        const char* name;
        QString linkTarget;  // empty: a plain file in the folder's place
    } cases[] = {{"link to the user's folder", documents}, {"dangling link", root.filePath("gone")}, {"file", {}}};
    for (const auto& c : cases) {
        QDir(folder).removeRecursively();
        QFile::remove(folder);
        QDir(documents).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(documents));
        {
            QFile file(QDir(documents).filePath("index.json"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(userIndex);
        }
        if (c.linkTarget.isEmpty()) {
            QFile file(folder);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("not a folder");
        } else {
            ASSERT_TRUE(QFile::link(c.linkTarget, folder));
        }
        EXPECT_TRUE(library.loadUserStickers().isEmpty()) << c.name << ": nothing is read through the link";

        const auto added = library.addEncodedStickers({encodedSticker(20, 20)});
        ASSERT_EQ(added.size(), 1) << c.name;
        const QFileInfo fresh(folder);
        EXPECT_TRUE(fresh.isDir() && !fresh.isSymLink()) << c.name;
        EXPECT_EQ(library.loadUserStickers().size(), 1) << c.name;
        const QStringList kept = QDir(root.path()).entryList({"StickerHistory-unreadable-*"}, QDir::AllEntries | QDir::System);
        ASSERT_EQ(kept.size(), 1) << c.name;
        const QFileInfo keptInfo(root.filePath(kept[0]));
        if (c.linkTarget.isEmpty()) EXPECT_TRUE(keptInfo.isFile()) << c.name;
        else EXPECT_EQ(keptInfo.symLinkTarget(), c.linkTarget) << c.name;
        QFile::remove(root.filePath(kept[0]));
        EXPECT_EQ(QDir(documents).entryList(QDir::Files), QStringList{"index.json"}) << c.name;
        QFile file(QDir(documents).filePath("index.json"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), userIndex) << c.name;
    }
}

TEST_F(UserStickerLibraryTest, AnIndexWithDroppedEntriesIsKeptAsideWhenRewritten) {
    QJsonObject incomplete = entry("lost.png", "lost_thumb.png", 50);
    incomplete.remove("pixelHeight");
    writeIndex(QJsonArray{entry("kept.png", "kept_thumb.png", 100), incomplete});
    const QByteArray original = indexBytes();
    const QList<UserStickerAsset> loaded = library.loadUserStickers();
    ASSERT_EQ(loaded.size(), 1);

    ASSERT_TRUE(library.removeUserSticker(loaded[0]));
    EXPECT_TRUE(library.loadUserStickers().isEmpty());
    const QStringList kept = files("index-unreadable-*.json");
    ASSERT_EQ(kept.size(), 1);
    QFile copy(QDir(folder).filePath(kept[0]));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), original);
}

TEST_F(UserStickerLibraryTest, ARunCancelledPartWayLeavesNoFilesAndTheIndexAsItWas) {
    ASSERT_EQ(library.addEncodedStickers({encodedSticker(10, 10)}).size(), 1);
    const QByteArray before = indexBytes();
    const QStringList filesBefore = files();
    // Two stickers poll the cancellation 6 times (before the run, before and between each sticker's two
    // files, before the index); cancelling at each of them must leave the folder untouched.
    for (int cancelAt = 1; cancelAt <= 6; ++cancelAt) {
        int polls = 0;
        const auto added = library.addEncodedStickers({encodedSticker(20, 20), encodedSticker(30, 30)},
                                                      [&] { return ++polls >= cancelAt; });
        EXPECT_TRUE(added.isEmpty()) << cancelAt;
        EXPECT_EQ(polls, cancelAt);
        EXPECT_EQ(files(), filesBefore) << cancelAt;
        EXPECT_EQ(indexBytes(), before) << cancelAt;
    }
    EXPECT_EQ(library.addEncodedStickers({encodedSticker(20, 20), encodedSticker(30, 30)}, [] { return false; }).size(), 2);
}

TEST_F(UserStickerLibraryTest, ARunWhoseIndexCannotBeWrittenRemovesTheFilesItWrote) {
    // A folder in the index's place: it can be neither read nor replaced.
    ASSERT_TRUE(QDir().mkpath(indexPath()));
    EXPECT_TRUE(library.addEncodedStickers({encodedSticker(20, 20), encodedSticker(30, 30)}).isEmpty());
    EXPECT_TRUE(files().isEmpty());
    EXPECT_TRUE(QFileInfo(indexPath()).isDir());
}

TEST_F(UserStickerLibraryTest, AStickerWithoutEncodingIsSkipped) {
    EncodedUserSticker broken = encodedSticker(10, 10);
    broken.thumbnailPng.clear();
    const auto added = library.addEncodedStickers({broken, encodedSticker(12, 12)});
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added[0].pixelWidth, 12);
    EXPECT_EQ(files().size(), 2);
    EXPECT_TRUE(library.addEncodedStickers({broken}).isEmpty());
}

TEST_F(UserStickerLibraryTest, ACutOutTheLibraryAlreadyHoldsIsNotStoredAgain) {
    // The same photo opened again gives the same cut-outs: they are stored once, within one run and
    // across runs; a different cut-out of the same size still is.
    const EncodedUserSticker sticker = encodedSticker(30, 20), other = encodedSticker(30, 20);
    ASSERT_EQ(library.addEncodedStickers({sticker, sticker}).size(), 1);
    EXPECT_TRUE(library.addEncodedStickers({sticker}).isEmpty());
    EXPECT_TRUE(UserStickerLibrary(folder).addEncodedStickers({sticker}).isEmpty());
    ASSERT_EQ(library.addEncodedStickers({sticker, other}).size(), 1);
    EXPECT_EQ(library.loadUserStickers().size(), 2);
    EXPECT_EQ(files().size(), 4);
    // Once removed, the cut-out can be stored again.
    const QList<UserStickerAsset> stored = library.loadUserStickers();
    for (const auto& asset : stored) ASSERT_TRUE(library.removeUserSticker(asset));
    EXPECT_EQ(library.addEncodedStickers({sticker}).size(), 1);
}

TEST_F(UserStickerLibraryTest, ASecondAppHoldingTheFolderBlocksWritesButNotReading) {
    const auto added = library.addEncodedStickers({encodedSticker(10, 10)});
    ASSERT_EQ(added.size(), 1);
    // A second app, as far as the lock file tells: another holder of the folder's lock file.
    QLockFile other(QDir(folder).filePath(UserStickerLibrary::lockFileName));
    ASSERT_TRUE(other.tryLock(0));
    EXPECT_TRUE(library.addEncodedStickers({encodedSticker(20, 20)}).isEmpty());
    EXPECT_FALSE(library.removeUserSticker(added[0]));
    EXPECT_EQ(library.loadUserStickers().size(), 1);
    EXPECT_EQ(files().size(), 2);
    other.unlock();
    EXPECT_TRUE(library.removeUserSticker(added[0]));
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(UserStickerLibraryTest, ConcurrentRunsAndRemovalsLoseNoEntry) {
    const auto first = library.addEncodedStickers({encodedSticker(8, 8), encodedSticker(9, 9)});
    ASSERT_EQ(first.size(), 2);
    constexpr int writers = 4, stickersPerWriter = 3;
    std::vector<std::thread> threads;
    std::atomic<int> added{0};
    for (int t = 0; t < writers; ++t)
        threads.emplace_back([&] {
            const UserStickerLibrary own(folder);  // a library object per thread, one folder
            added += int(own.addEncodedStickers({encodedSticker(10, 10), encodedSticker(11, 11), encodedSticker(12, 12)}).size());
        });
    threads.emplace_back([&] {
        for (const auto& asset : first) EXPECT_TRUE(UserStickerLibrary(folder).removeUserSticker(asset));
    });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(added.load(), writers * stickersPerWriter);
    EXPECT_EQ(library.loadUserStickers().size(), writers * stickersPerWriter);
    EXPECT_EQ(files().size(), 2 * writers * stickersPerWriter);
}
