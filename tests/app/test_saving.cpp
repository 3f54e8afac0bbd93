// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of saving: the photo is written and kept in the history, quick repeated taps save once,
// slow and failing libraries, and the history limit.
#include "app/photo_library.h"
#include "store_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QThread>
#include <atomic>

using namespace tessivo;
using namespace std::chrono_literals;
using tessivo::test::discMask;
using tessivo::test::gradientPhoto;
using tessivo::test::spin;
using tessivo::test::waitUntil;

namespace {

// A library whose writes take a while.
class SlowLibrary : public PhotoLibrary {
public:
    SlowLibrary(const QString& folder, int delayMs) : PhotoLibrary(folder), delayMs_(delayMs) {}
    // The write runs on a detached task, so the store receives its result asynchronously after the
    // delay.
    void addImage(const QImage& image, std::function<void(AddResult)> done) override {
        runDetached(TaskPriority::userInitiated, [this, image, done] {
            QThread::msleep(delayMs_);
            const AddResult result = writeImage(image);
            // The time is stamped before done() runs, so the test can measure how long after the
            // write saveFinished reaches it.
            writtenAt = QDateTime::currentMSecsSinceEpoch();
            done(result);
        });
    }
    std::atomic<qint64> writtenAt{0};

private:
    int delayMs_;
};

// A library on a disk that fills up in the middle of a file.
class FullDiskLibrary : public PhotoLibrary {
public:
    using PhotoLibrary::PhotoLibrary;

protected:
    // Half the data is written before -1 reports failure, leaving a partial write that the store
    // must not keep.
    qint64 writeChunk(QFileDevice& file, const char* data, qint64 size) override {
        file.write(data, size / 2);
        return -1;
    }
};

// Hidden and system entries are included, so a leftover partial or temporary file would also be
// counted.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

class SavingTest : public EditorStoreTest {
protected:
    // The snapshot fills regions, subjects, selection and mask, and a sticker and caption are
    // added, so every test can check what a save releases and what it keeps.
    void SetUp() override {
        EditorStoreTest::SetUp();
        folder = dir.filePath("Pictures/Tessivo");
        store->setPhotoLibrary(std::make_shared<PhotoLibrary>(folder));
        // A document with something in every part that a save releases or keeps.
        EditorSnapshot s = store->makeSnapshot();
        s.colorRegions = {ColorRegion{}};
        s.detectedSubjects = {makeSubject(discMask(160, 120, 80, 60, 30))};
        s.selectedSubjectIDs = {s.detectedSubjects.first().id};
        s.subjectMask = s.detectedSubjects.first().mask;
        store->restoreSnapshot(s);
        store->addSticker(StickerKind::builtIn("heart"));
        store->commitCaptionText("saved");
        ASSERT_TRUE(settle());
    }
    // The spy exists before the save so an early signal is not missed. The result is true only if
    // saveFinished arrives within 15 s with a true first argument.
    bool saveAndWait(QElapsedTimer* clock = nullptr) {
        QSignalSpy finished(store.get(), &TessivoStore::saveFinished);
        if (clock) clock->start();
        store->saveEditedImage();
        return finished.wait(15000) && finished.first().first().toBool();
    }
    // This is the state a failed save must leave behind: still in the editor, not saving, no start
    // time, no absorb image, and the document with its undo history intact.
    void expectEditorIntact() {
        EXPECT_EQ(store->stage(), AppStage::editor);
        EXPECT_FALSE(store->isSavingImage());
        EXPECT_FALSE(StoreTestAccess::saveStartedAt(*store));
        EXPECT_TRUE(store->saveAbsorbImage().isNull());
        EXPECT_FALSE(store->sourceImage().isNull());
        EXPECT_EQ(store->stickers().size(), 1);
        EXPECT_EQ(store->detectedSubjects().size(), 1);
        EXPECT_TRUE(store->canUndo());
    }
    QString folder;
};

}  // namespace

TEST_F(SavingTest, ASaveWritesThePhotoKeepsACopyAndReturnsToTheCamera) {
    QElapsedTimer clock;
    ASSERT_TRUE(saveAndWait(&clock));
    // 1790 ms leaves a 10 ms margin under the 1.8 s minimum.
    EXPECT_GE(clock.elapsed(), 1790) << "a quick write still completes 1.8 s after the start";

    const QStringList files = filesIn(folder);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files.first().endsWith(".jpg"));
    const QImage written(QDir(folder).filePath(files.first()));
    // The file is written at the full 1600×1200 source size.
    EXPECT_EQ(written.size(), QSize(1600, 1200)) << "full size, no frame chosen";

    ASSERT_EQ(store->savedPhotos().size(), 1);
    // The history copy is 512×384, keeping the 4:3 shape of the 1600×1200 photo.
    EXPECT_EQ(store->savedPhotos().first().size(), QSize(512, 384));
    EXPECT_EQ(store->finalImage().cacheKey(), store->savedPhotos().first().cacheKey());
    // Equal cacheKeys show that the final image, the absorb image and the history entry share one
    // image's data.
    EXPECT_EQ(store->saveAbsorbImage().cacheKey(), store->savedPhotos().first().cacheKey());
    EXPECT_EQ(store->saveAbsorbBackdropImage().size(), QSize(512, 384));
    EXPECT_TRUE(store->isSaveShrinking());
    EXPECT_FALSE(store->isSavingImage());
    EXPECT_EQ(store->stage(), AppStage::camera);

    // The document is released; regions, caption and frame wait for the next photo.
    EXPECT_FALSE(store->canUndo());
    EXPECT_FALSE(store->canRedo());
    EXPECT_TRUE(store->stickers().isEmpty());
    EXPECT_TRUE(store->detectedSubjects().isEmpty());
    EXPECT_TRUE(store->subjectMask().isNull());
    EXPECT_TRUE(store->sourceImage().isNull());
    EXPECT_TRUE(store->previewSourceImage().isNull());
    // The region and the caption outlive the save, while stickers, subjects and images are
    // released.
    EXPECT_EQ(store->colorRegions().size(), 1);
    EXPECT_EQ(store->textOverlay().content, "saved");

    // Ending the shrink drops the absorb image and leaves the saved preview to animate.
    store->finishSaveShrink();
    EXPECT_FALSE(store->isSaveShrinking());
    EXPECT_TRUE(store->saveAbsorbImage().isNull());
    EXPECT_TRUE(store->shouldAnimateSavedPreview());
}

TEST_F(SavingTest, TwoQuickTapsMakeOneSave) {
    QSignalSpy finished(store.get(), &TessivoStore::saveFinished);
    store->saveEditedImage();
    // The second tap comes while the first save is running and must start nothing.
    store->saveEditedImage();
    ASSERT_TRUE(finished.wait(15000));
    // The spin leaves room for a second save to finish, had one started.
    spin(300ms);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(filesIn(folder).size(), 1);
    EXPECT_EQ(store->savedPhotos().size(), 1);
}

TEST_F(SavingTest, ASlowWriteCompletesAtOnce) {
    // The 2500 ms write is longer than the 1.8 s minimum, so no extra wait should follow it.
    auto library = std::make_shared<SlowLibrary>(folder, 2500);
    store->setPhotoLibrary(library);
    ASSERT_TRUE(saveAndWait());
    // This measures the milliseconds between the end of the write and the test resuming.
    const qint64 afterWrite = QDateTime::currentMSecsSinceEpoch() - library->writtenAt;
    EXPECT_LT(afterWrite, 500) << "no extra wait once 1.8 s have passed";
    EXPECT_EQ(store->stage(), AppStage::camera);
}

TEST_F(SavingTest, TheThirteenthSaveDropsTheOldest) {
    QList<QImage> earlier;
    // Twelve entries fill the history before the save.
    for (int i = 0; i < 12; ++i) earlier << test::solidImage(4, 4, QColor(i * 20, 0, 0));
    StoreTestAccess::setSavedPhotos(*store, earlier);
    ASSERT_TRUE(saveAndWait());
    ASSERT_EQ(store->savedPhotos().size(), 12);
    EXPECT_EQ(store->savedPhotos().first().size(), QSize(512, 384)) << "the newest comes first";
    // Old entries shift by one: index 1 holds earlier[0] and index 11 holds earlier[10], so
    // earlier[11] is dropped.
    for (int i = 1; i < 12; ++i) EXPECT_EQ(store->savedPhotos()[i].cacheKey(), earlier[i - 1].cacheKey());
}

TEST_F(SavingTest, DeniedAccessKeepsTheEditor) {
    // The library folder would have to live inside a plain file: it can never be created.
    QFile blocker(dir.filePath("not-a-folder"));
    // A plain file now sits where the library's parent folder would have to be.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    store->setPhotoLibrary(std::make_shared<PhotoLibrary>(dir.filePath("not-a-folder/Tessivo")));
    ASSERT_FALSE(saveAndWait());
    EXPECT_EQ(store->toastMessageKey(), "save.toast.photoAccessDenied");
    EXPECT_TRUE(store->toastVisible());
    expectEditorIntact();
    EXPECT_TRUE(store->savedPhotos().isEmpty());
}

// A photo folder setting is a full path or starts with "~" (the home folder); a relative path would
// depend on where the app was started, so it is refused with the same toast, and no folder is made.
TEST_F(SavingTest, ARelativeFolderSettingIsRefused) {
    // The process id makes the relative name unique for each test run.
    const QString relative = QStringLiteral("tessivo-relative-%1/Tessivo").arg(QCoreApplication::applicationPid());
    preferences->setText(PhotoLibrary::folderPreferenceKey, relative);
    store->setPhotoLibrary(nullptr);  // made from the preferences again
    ASSERT_FALSE(saveAndWait());
    EXPECT_EQ(store->toastMessageKey(), "save.toast.photoAccessDenied");
    expectEditorIntact();
    // section('/', 0, 0) takes the first path part, the folder that would have been made in the
    // working folder.
    EXPECT_FALSE(QFileInfo::exists(relative.section('/', 0, 0))) << "nothing is made in the working folder";
}

TEST_F(SavingTest, AFullDiskLosesNothing) {
    store->setPhotoLibrary(std::make_shared<FullDiskLibrary>(folder));
    ASSERT_FALSE(saveAndWait());
    EXPECT_EQ(store->toastMessageKey(), "save.toast.saveFailed");
    EXPECT_TRUE(filesIn(folder).isEmpty()) << filesIn(folder).join(", ").toStdString();
    expectEditorIntact();
    // The history-size final image is set even though writing the file failed.
    EXPECT_FALSE(store->finalImage().isNull()) << "the small copy is already kept";
    EXPECT_TRUE(store->savedPhotos().isEmpty());

    // The same document saves once the disk has room again.
    store->setPhotoLibrary(std::make_shared<PhotoLibrary>(folder));
    ASSERT_TRUE(saveAndWait());
    EXPECT_EQ(filesIn(folder).size(), 1);
}

TEST_F(SavingTest, ASaveFinishingAfterANewPhotoLeavesThatPhotoAlone) {
    ASSERT_TRUE(QDir().mkpath(folder));  // access is granted at once: the composition starts
    // The 400 ms write leaves time for a new photo to arrive before the save ends.
    store->setPhotoLibrary(std::make_shared<SlowLibrary>(folder, 400));
    QSignalSpy finished(store.get(), &TessivoStore::saveFinished);
    store->saveEditedImage();
    const QImage next = gradientPhoto(640, 480);
    // The new photo is accepted while the save is still writing.
    store->acceptPhoto(next, false);
    ASSERT_TRUE(finished.wait(15000));
    EXPECT_TRUE(finished.first().first().toBool());
    EXPECT_EQ(filesIn(folder).size(), 1) << "what the user saved is written";
    EXPECT_EQ(store->savedPhotos().size(), 1);
    // The new photo stays as the source and is still developing, and no absorb image from the
    // earlier save is left.
    EXPECT_EQ(store->sourceImage().cacheKey(), next.cacheKey());
    EXPECT_EQ(store->stage(), AppStage::developing);
    EXPECT_TRUE(store->saveAbsorbImage().isNull());
}
