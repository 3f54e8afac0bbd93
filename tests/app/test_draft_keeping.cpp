// SPDX-License-Identifier: GPL-3.0-or-later
// Drafts that must not be lost: the drafts put aside (bounded, oldest dropped, moved back whole),
// a kept draft that another photo's edit never overwrites, an unreadable draft in a folder that
// cannot be changed, drafts that hold too much, saves cut short by a kill, and the draft deleted
// at once by a save.
#include "app/draft_keeper.h"
#include "app/editor_draft.h"
#include "app/photo_library.h"
#include "app/saved_edits.h"
#include "app/set_aside_drafts.h"
#include "store_fixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tessivo;
using namespace std::chrono_literals;

namespace {

EditorDraft draftWithCaption(const QString& caption, QSize size = {320, 240}) {
    EditorDraft draft{test::gradientPhoto(size.width(), size.height()), EditorDocument{}};
    draft.document.caption.content = caption;
    return draft;
}

QString captionIn(const QString& directory) {
    const DraftFolder::ReadResult read = DraftFolder(directory).read();
    return read.draft ? read.draft->document.caption.content : QString();
}

// Runs `work` as a user that the folders' permissions hold back (root ignores them): in a child
// process that gives up root, when the tests run as root. True when `work` answered true.
bool asUnprivilegedUser(const QString& tree, const std::function<bool()>& work) {
    if (::geteuid() != 0) return work();
    constexpr uid_t nobody = 65534;
    const QByteArray path = QFile::encodeName(tree);
    if (std::system(("chown -R 65534:65534 '" + path + "'").constData()) != 0) return false;
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(2);
        ::_exit(work() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

TEST(SetAsideDraftsTest, keepsTheNewestFewAndMovesOneBackWhole) {
    QTemporaryDir dir;
    const QString draftPath = dir.filePath("Draft");
    SetAsideDrafts aside(SetAsideDrafts::besideDraftFolder(draftPath));
    EXPECT_EQ(aside.directory(), dir.filePath("SetAsideDrafts"));
    const int count = SetAsideDrafts::keptCount + 2;
    for (int i = 0; i < count; ++i) {
        DraftFolder draft(draftPath);
        ASSERT_TRUE(draft.write(draftWithCaption(QStringLiteral("edit %1").arg(i))));
        ASSERT_TRUE(aside.putAside(draft)) << i;
        EXPECT_FALSE(QFileInfo::exists(draftPath)) << "moved, not copied";
    }
    const QList<SetAsideDrafts::Entry> entries = aside.list();
    ASSERT_EQ(entries.size(), SetAsideDrafts::keptCount);
    // Newest first; the two oldest went.
    for (int i = 0; i < entries.size(); ++i)
        EXPECT_EQ(captionIn(QDir(aside.directory()).filePath(entries[i].name)), QStringLiteral("edit %1").arg(count - 1 - i));
    EXPECT_TRUE(QFileInfo(entries.first().photoPath).isFile());

    // Moved back into the draft's place, whole; never over a draft that is there, never by a name
    // that is not an entry's.
    EXPECT_FALSE(aside.moveBack(QStringLiteral("../Draft"), DraftFolder(draftPath)));
    ASSERT_TRUE(aside.moveBack(entries[2].name, DraftFolder(draftPath)));
    EXPECT_EQ(captionIn(draftPath), QStringLiteral("edit %1").arg(count - 3));
    EXPECT_FALSE(aside.moveBack(entries[1].name, DraftFolder(draftPath)));
    EXPECT_EQ(aside.list().size(), SetAsideDrafts::keptCount - 1);
}

// An unreadable draft that cannot be moved aside (the data folder is read-only) stays as it is,
// every file of it.
TEST(DraftFolderSetAsideTest, aDraftThatCannotBeMovedStaysUntouched) {
    QTemporaryDir dir;
    const QString data = dir.filePath("data");
    const QString draftPath = data + "/Draft";
    DraftFolder folder(draftPath);
    ASSERT_TRUE(folder.write(draftWithCaption("kept")));
    QFile garbage(draftPath + "/draft.json");
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly | QIODevice::Truncate));
    garbage.write("\xff garbage");
    garbage.close();
    const QStringList before = QDir(draftPath).entryList(QDir::Files);
    ASSERT_EQ(before.size(), 2);
    ASSERT_TRUE(QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    EXPECT_TRUE(asUnprivilegedUser(dir.path(), [&] { return !DraftFolder(draftPath).setAside(); })) << "refused: the folder cannot be moved";
    QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(QDir(draftPath).entryList(QDir::Files), before);
    EXPECT_TRUE(QDir(data).entryList({"Draft-unreadable-*"}, QDir::Dirs).isEmpty());
}

// A draft file that names far more stickers and regions than an edit makes is cut on reading.
TEST(DraftFolderBoundsTest, aDraftHoldsAtMostWhatAnEditMakes) {
    QTemporaryDir dir;
    DraftFolder folder(dir.filePath("Draft"));
    EditorDraft draft = draftWithCaption("crowded");
    PhotoSticker sticker;
    sticker.kind = StickerKind::builtIn("sticker_3");
    for (int i = 0; i < 20000; ++i) draft.document.stickers.append(sticker);
    for (int i = 0; i < 1000; ++i) draft.document.colorRegions.append(ColorRegion{});
    ASSERT_TRUE(folder.write(draft));
    const DraftFolder::ReadResult read = folder.read();
    ASSERT_TRUE(read.draft) << qPrintable(read.error);
    EXPECT_EQ(read.draft->document.stickers.size(), DraftFolder::maximumStickers);
    EXPECT_EQ(read.draft->document.colorRegions.size(), DraftFolder::maximumRegions);
    EXPECT_EQ(read.draft->document.caption.content, "crowded");
}

namespace {

class DraftKeepingTest : public StoreTest {
protected:
    QString draftPath() const { return dir.filePath("Draft"); }
    std::shared_ptr<DraftFolder> folder() { return std::make_shared<DraftFolder>(draftPath()); }
    // The keeper of a new start, with its look ended.
    std::unique_ptr<DraftKeeper> startKeeper(const QString& library = {}) {
        auto keeper = std::make_unique<DraftKeeper>(store.get(), folder());
        QSignalSpy looked(keeper.get(), &DraftKeeper::lookedForDraft);
        keeper->lookForDraft(library);
        EXPECT_TRUE(looked.wait(10000));
        return keeper;
    }
    void openEditor() {
        store->acceptPhoto(test::gradientPhoto(800, 600), false);
        ASSERT_TRUE(test::waitUntil([&] { return store->isEditorReady(); }));
        store->openEditor();
        ASSERT_EQ(store->stage(), AppStage::editor);
    }
};

}  // namespace

// A photo that reaches the editor while a draft is offered (a capture, a photo opened without the
// question) puts the draft aside; its edits never overwrite it.
TEST_F(DraftKeepingTest, anotherPhotosEditNeverOverwritesTheOfferedDraft) {
    ASSERT_TRUE(DraftFolder(draftPath()).write(draftWithCaption("Keep me please")));
    auto keeper = startKeeper();
    ASSERT_TRUE(keeper->offered());
    openEditor();
    store->commitCaptionText("the new photo");
    ASSERT_TRUE(keeper->writeNow());
    EXPECT_FALSE(keeper->offered());
    EXPECT_EQ(captionIn(draftPath()), "the new photo");
    const QList<SetAsideDrafts::Entry> aside = keeper->setAside().list();
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(captionIn(QDir(keeper->setAside().directory()).filePath(aside.first().name)), "Keep me please");
    EXPECT_EQ(keeper->setAsideDraftList().size(), 1);
}

// The first draft is on disk as soon as the editor has the photo, before any change or delay.
TEST_F(DraftKeepingTest, theFirstDraftIsWrittenAsTheEditorOpens) {
    auto keeper = startKeeper();
    openEditor();
    keeper->waitForIdle();  // no event loop has run: the write delay cannot have passed
    EXPECT_EQ(DraftFolder(draftPath()).read().state, DraftFolder::State::readable);
}

// Where the draft folder cannot be made (a file stands there), the user is told once that edits
// are not kept; the file is left alone.
TEST_F(DraftKeepingTest, editsThatCannotBeKeptAreToldOnce) {
    QFile blocker(draftPath());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("not a folder");
    blocker.close();
    auto keeper = startKeeper();
    QSignalSpy written(keeper.get(), &DraftKeeper::draftWritten);
    openEditor();
    ASSERT_TRUE(written.wait(5000));
    EXPECT_FALSE(written.first().first().toBool());
    EXPECT_EQ(store->toastMessageKey(), DraftKeeper::notKeptToastKey);
    EXPECT_TRUE(store->toastVisible());
    store->hideToast();
    store->commitCaptionText("again");
    ASSERT_TRUE(written.wait(5000));
    EXPECT_FALSE(store->toastVisible()) << "told once";
    EXPECT_TRUE(QFileInfo(draftPath()).isFile());
}

// Hidden files of saves cut short by a kill: the one whose photo took its name and a partial one
// go; a complete one that never took a name becomes the draft offered at start.
TEST_F(DraftKeepingTest, savesCutShortAreTidiedAndTheirPhotoKept) {
    const QString library = dir.filePath("library");
    QDir().mkpath(library);
    const QDateTime longAgo = QDateTime::currentDateTimeUtc().addSecs(-3600);
    const auto writeHidden = [&](const QString& name, const QByteArray& bytes, const QDateTime& time) {
        QFile f(library + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.flush();
        EXPECT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
    };
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(test::gradientPhoto(400, 300).save(&buffer, "JPEG"));
    }
    writeHidden(".Tessivo_saving_named1", jpeg, longAgo);
    ASSERT_EQ(::link(QFile::encodeName(library + "/.Tessivo_saving_named1").constData(),
                     QFile::encodeName(library + "/Tessivo 1.jpg").constData()), 0);
    writeHidden(".Tessivo_saving_part01", jpeg.left(jpeg.size() / 3), longAgo);
    writeHidden(".Tessivo_saving_whole1", jpeg, longAgo);
    // A save writing now: left alone.
    writeHidden(".Tessivo_saving_fresh1", jpeg.left(100), QDateTime::currentDateTimeUtc());

    auto keeper = startKeeper(library);
    const QStringList left = QDir(library).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, QStringList({".Tessivo_saving_fresh1", "Tessivo 1.jpg"}));
    ASSERT_TRUE(keeper->offered());
    EXPECT_EQ(DraftFolder(draftPath()).read().draft->photo.size(), QSize(400, 300));
}

// After a save the draft is gone at once: quitting straight after does not keep the saved photo's
// edit, and the next start offers nothing.
TEST_F(DraftKeepingTest, aSaveDeletesTheDraftAtOnce) {
    store->setPhotoLibrary(std::make_shared<PhotoLibrary>(dir.filePath("library")));
    auto keeper = startKeeper();
    openEditor();
    store->commitCaptionText("saved");
    ASSERT_TRUE(keeper->writeNow());
    ASSERT_EQ(DraftFolder(draftPath()).read().state, DraftFolder::State::readable);
    QSignalSpy finished(store.get(), &TessivoStore::saveFinished);
    store->saveEditedImage();
    ASSERT_TRUE(finished.wait(15000));
    ASSERT_TRUE(finished.first().first().toBool());
    ASSERT_TRUE(test::waitUntil([&] { return store->stage() != AppStage::editor; }, 10s));
    // The window closes straight away.
    EXPECT_FALSE(keeper->writeNow());
    keeper.reset();
    makeStore();
    keeper = startKeeper();
    EXPECT_FALSE(keeper->offered());
    EXPECT_EQ(DraftFolder(draftPath()).read().state, DraftFolder::State::none);
}

// The edit behind a saved photo follows the photo's bytes: found for the photo and a copy of it
// under another name, not for a photo changed elsewhere.
TEST(SavedEditsTest, theEditFollowsThePhotosContent) {
    QTemporaryDir dir;
    SavedEdits edits(dir.filePath("SavedEdits"));
    const QString saved = dir.filePath("Tessivo 1.jpg");
    ASSERT_TRUE(test::gradientPhoto(300, 200).save(saved));
    ASSERT_TRUE(edits.write(saved, draftWithCaption("typo")));
    const std::optional<EditorDraft> back = edits.read(saved);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->document.caption.content, "typo");
    EXPECT_EQ(back->photo.size(), QSize(320, 240));
    const QString copy = dir.filePath("elsewhere.jpg");
    ASSERT_TRUE(QFile::copy(saved, copy));
    EXPECT_TRUE(edits.read(copy));
    ASSERT_TRUE(test::gradientPhoto(300, 201).save(copy));  // edited elsewhere
    EXPECT_FALSE(edits.read(copy));
    EXPECT_FALSE(edits.read(dir.filePath("missing.jpg")));
}
