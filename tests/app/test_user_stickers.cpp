// SPDX-License-Identifier: GPL-3.0-or-later
// The store and the user sticker library: subjects handed over once per photo and written in the
// background, the library loaded at creation (a damaged index kept aside), results that arrive after
// their token was replaced, and deleting a sticker from the library, the photo and the undo history.
// Real files in this test process's own data folder.
#include "app/photo_library.h"
#include "app/subject_stickers.h"
#include "render/layers/sticker_images.h"
#include "segmentation/subject_cutout.h"
#include "store_fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThreadPool>

using namespace tessivo;
using tessivo::test::discMask;
using tessivo::test::gradientPhoto;
using tessivo::test::waitUntil;

namespace {

// Answers recognition and brushed strokes with prepared subjects.
class PreparedRecognizer : public SubjectRecognizer {
public:
    QList<DetectedSubject> automaticResult;
    std::optional<DetectedSubject> promptedResult;
    QList<DetectedSubject> recognizeSubjects(const QImage&, const CancellationToken&) override { return automaticResult; }
    std::optional<DetectedSubject> identifySubjectAtPoints(const QImage&, const QList<QPointF>&,
                                                           const CancellationToken&) override {
        return promptedResult;
    }
};

class UserStickerStoreTest : public StoreTest {
protected:
    void SetUp() override {
        QDir(userStickerDirectory()).removeRecursively();
        StoreTest::SetUp();
        photo = gradientPhoto(800, 400);
        small = makeSubject(discMask(200, 100, 40, 50, 20));   // 0.2 x 0.4 of the photo
        large = makeSubject(discMask(200, 100, 140, 50, 40));  // 0.4 x 0.8
    }
    void TearDown() override {
        // No run may still write into the folder the next test starts from.
        store.reset();
        QThreadPool::globalInstance()->waitForDone();
    }
    QDir folder() const { return QDir(userStickerDirectory()); }
    QStringList pngFiles() const { return folder().entryList({"*.png"}, QDir::Files, QDir::Name); }
    QJsonArray index() const {
        QFile file(folder().filePath("index.json"));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).array() : QJsonArray();
    }
    // Persists and waits for the run to end.
    QList<UserStickerAsset> persist(const QList<DetectedSubject>& subjects,
                                    TessivoStore::StickerPersistencePair pair = TessivoStore::StickerPersistencePair::automatic) {
        QSignalSpy finished(store.get(), &TessivoStore::subjectStickerPersistenceFinished);
        const int before = int(store->userStickers().size());
        store->requestSubjectStickerPersistence(subjects, photo, pair);
        EXPECT_TRUE(waitUntil([&] { return finished.count() > 0; }));
        return store->userStickers().mid(0, store->userStickers().size() - before);
    }
    QImage photo;
    DetectedSubject small, large;
};

QSize expectedCutoutSize(const QImage& photo, const DetectedSubject& subject) {
    const auto crop = subjectCrop(photo, subject.mask, subject.bounds, false);
    return crop ? crop->size() : QSize();
}

}  // namespace

TEST_F(UserStickerStoreTest, TwoSubjectsGiveFourFilesAndTwoEntriesTheLaterFirst) {
    const auto added = persist({small, large});
    ASSERT_EQ(added.size(), 2);
    EXPECT_EQ(pngFiles().size(), 4);
    EXPECT_EQ(index().size(), 2);
    // The subject handed over second was created later and comes first.
    EXPECT_EQ(QSize(added[0].pixelWidth, added[0].pixelHeight), expectedCutoutSize(photo, large));
    EXPECT_EQ(QSize(added[1].pixelWidth, added[1].pixelHeight), expectedCutoutSize(photo, small));
    EXPECT_GT(added[0].createdAt, added[1].createdAt);
    // The cut-out is transparent around the subject; the thumbnail is at most 160 pixels long.
    const QImage cutout(folder().filePath(added[0].imageFileName));
    ASSERT_FALSE(cutout.isNull());
    EXPECT_TRUE(cutout.hasAlphaChannel());
    EXPECT_EQ(qAlpha(cutout.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(cutout.pixel(cutout.width() / 2, cutout.height() / 2)), 255);
    const QImage thumbnail(folder().filePath(added[0].thumbnailFileName));
    EXPECT_EQ(std::max(thumbnail.width(), thumbnail.height()), 160);

    // A new store reads the same library.
    makeStore();
    ASSERT_EQ(store->userStickers().size(), 2);
    EXPECT_TRUE(UserStickerLibrary::sameAsset(store->userStickers()[0], added[0]));
    EXPECT_TRUE(UserStickerLibrary::sameAsset(store->userStickers()[1], added[1]));
}

TEST_F(UserStickerStoreTest, ASubjectIsHandedOverOncePerPhoto) {
    ASSERT_EQ(persist({small}).size(), 1);
    // The same subject again, with a new one: only the new one is written.
    const DetectedSubject third = makeSubject(discMask(200, 100, 100, 20, 10));
    ASSERT_EQ(persist({small, third}).size(), 1);
    EXPECT_EQ(index().size(), 2);

    // The photo opened again, also by a new store (the next start): its subjects come with new ids
    // but are the same cut-outs, which the library already holds.
    store->acceptPhoto(photo, false);
    DetectedSubject again = small;
    again.id = QUuid::createUuid();
    EXPECT_EQ(persist({again}).size(), 0);
    makeStore();
    store->acceptPhoto(photo, false);
    again.id = QUuid::createUuid();
    EXPECT_EQ(persist({again}).size(), 0);
    EXPECT_EQ(index().size(), 2);

    // Another photo under the same mask is a new sticker.
    photo = gradientPhoto(800, 400).mirrored(true, false);
    store->acceptPhoto(photo, false);
    again.id = QUuid::createUuid();
    EXPECT_EQ(persist({again}).size(), 1);
    EXPECT_EQ(index().size(), 3);
}

TEST_F(UserStickerStoreTest, ASubjectsOwnThumbnailIsStoredAsItIs) {
    DetectedSubject withThumbnail = small;
    withThumbnail.thumbnail = test::solidImage(40, 30, Qt::green);
    const auto added = persist({withThumbnail});
    ASSERT_EQ(added.size(), 1);
    const QImage thumbnail(folder().filePath(added[0].thumbnailFileName));
    EXPECT_EQ(thumbnail.size(), QSize(40, 30));
}

TEST_F(UserStickerStoreTest, WrittenStickersArriveEvenWhenTheirRequestWasReplaced) {
    QSignalSpy finished(store.get(), &TessivoStore::subjectStickerPersistenceFinished);
    // Two quick brushed subjects, then the work of the photo is cancelled (the app went inactive).
    store->requestSubjectStickerPersistence({small}, photo, TessivoStore::StickerPersistencePair::manual);
    store->requestSubjectStickerPersistence({large}, photo, TessivoStore::StickerPersistencePair::manual);
    store->cancelRecognitionWork(false);
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 2; }));
    EXPECT_EQ(store->userStickers().size(), 2);
    EXPECT_EQ(index().size(), 2);
}

TEST_F(UserStickerStoreTest, ADamagedIndexLoadsAsEmptyAndIsKeptAsideWhenTheLibraryIsWritten) {
    const QByteArray damaged = "[{\"id\": \"3F2504E0-4F89-11D3-9A0C-0305E82C3301\", \"imageFileName\": ";
    ASSERT_TRUE(folder().mkpath("."));
    {
        QFile file(folder().filePath("index.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    makeStore();
    EXPECT_TRUE(store->userStickers().isEmpty());
    ASSERT_EQ(persist({small}).size(), 1);
    EXPECT_EQ(index().size(), 1);
    const QStringList kept = folder().entryList({"index-unreadable-*.json"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    QFile copy(folder().filePath(kept[0]));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), damaged);
}

class UserStickerEditorTest : public UserStickerStoreTest {
protected:
    void SetUp() override {
        UserStickerStoreTest::SetUp();
        store->acceptPhoto(photo, false);
        ASSERT_TRUE(waitUntil([&] { return store->isEditorReady(); }));
        store->openEditor();
        ASSERT_TRUE(waitUntil([&] { return StoreTestAccess::subjectsSettled(*store); }));
    }
    // Deletes and waits for the library's answer.
    bool deleteAndWait(const UserStickerAsset& asset) {
        QSignalSpy finished(store.get(), &TessivoStore::userStickerDeletionFinished);
        store->deleteUserSticker(asset);
        EXPECT_TRUE(waitUntil([&] { return finished.count() > 0; }));
        return !finished.isEmpty() && finished.first().first().toBool();
    }
    bool hasPlaced(const QList<PhotoSticker>& stickers, const UserStickerAsset& asset) const {
        const QString identity = StickerKind::user(asset).identity();
        return std::any_of(stickers.begin(), stickers.end(), [&](const PhotoSticker& s) { return s.kind.identity() == identity; });
    }
};

TEST_F(UserStickerEditorTest, DeletingAStickerPlacedTwiceRemovesItFromThePhotoAndTheUndoHistory) {
    const auto added = persist({small, large});
    ASSERT_EQ(added.size(), 2);
    const UserStickerAsset gone = added[0], other = added[1];
    const StickerKind kind = StickerKind::user(gone);
    const QImage image = stickerImage(kind);  // cached now
    ASSERT_FALSE(image.isNull());

    store->addSticker(kind, image);
    store->addSticker(StickerKind::user(other), stickerImage(StickerKind::user(other)));
    const QUuid second = store->addSticker(kind, image);
    store->addSticker(StickerKind::builtIn("heart"));
    store->undo();  // the redo stack now holds a document with both placements
    store->selectSticker(second);
    const int undoDepth = int(store->editorSnapshots().size());
    ASSERT_TRUE(hasPlaced(store->editorRedoSnapshots().last().stickers, gone));

    ASSERT_TRUE(deleteAndWait(gone));

    EXPECT_FALSE(hasPlaced(store->stickers(), gone));
    EXPECT_TRUE(hasPlaced(store->stickers(), other));
    EXPECT_FALSE(store->selectedStickerID().has_value());
    EXPECT_EQ(int(store->editorSnapshots().size()), undoDepth);  // no snapshot of its own
    for (const auto& snapshot : store->editorSnapshots()) EXPECT_FALSE(hasPlaced(snapshot.stickers, gone));
    for (const auto& snapshot : store->editorRedoSnapshots()) EXPECT_FALSE(hasPlaced(snapshot.stickers, gone));
    // Neither direction brings it back; the built-in sticker on the redo side is still there.
    store->redo();
    EXPECT_FALSE(hasPlaced(store->stickers(), gone));
    EXPECT_EQ(store->stickers().size(), 2);
    while (store->canUndo()) {
        store->undo();
        EXPECT_FALSE(hasPlaced(store->stickers(), gone));
    }

    ASSERT_EQ(store->userStickers().size(), 1);
    EXPECT_EQ(store->userStickers()[0].id, other.id);
    EXPECT_EQ(index().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(folder().filePath(gone.imageFileName)));
    EXPECT_FALSE(QFileInfo::exists(folder().filePath(gone.thumbnailFileName)));
    EXPECT_TRUE(QFileInfo::exists(folder().filePath(other.imageFileName)));
    // The cached image went with the files.
    EXPECT_TRUE(stickerImage(kind).isNull());
    EXPECT_TRUE(stickerThumbnail(kind).isNull());
}

TEST_F(UserStickerEditorTest, DeletingAStickerNoLongerInTheIndexChangesNothing) {
    const auto added = persist({small});
    ASSERT_EQ(added.size(), 1);
    const QUuid placed = store->addSticker(StickerKind::user(added[0]), stickerImage(StickerKind::user(added[0])));
    // Another app removed it meanwhile.
    ASSERT_TRUE(UserStickerLibrary(userStickerDirectory()).removeUserSticker(added[0]));

    EXPECT_FALSE(deleteAndWait(added[0]));
    EXPECT_EQ(store->userStickers().size(), 1);
    EXPECT_EQ(store->stickers().size(), 1);
    EXPECT_EQ(store->selectedStickerID(), placed);
}

TEST_F(UserStickerEditorTest, RecognisedAndBrushedSubjectsAreHandedToTheLibrary) {
    auto recognizer = std::make_shared<PreparedRecognizer>();
    recognizer->automaticResult = {small, large};
    recognizer->promptedResult = makeSubject(discMask(200, 100, 100, 20, 10));
    store->setSubjectRecognizer(recognizer);

    QSignalSpy finished(store.get(), &TessivoStore::subjectStickerPersistenceFinished);
    store->identifyEntities(false);
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    EXPECT_EQ(store->userStickers().size(), 2);

    store->identifyEntitiesAtPoints({QPointF(0.5, 0.2)});
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 2; }));
    EXPECT_EQ(store->userStickers().size(), 3);
    EXPECT_EQ(index().size(), 3);
}

TEST(SubjectStickers, EncodingStopsOnceCancelledAndSkipsSubjectsWithoutACutout) {
    const QImage photo = gradientPhoto(400, 200);
    DetectedSubject empty = makeSubject(discMask(100, 50, 50, 25, 10));
    empty.bounds = QRectF(0.5, 0.5, 0, 0);  // no area: no cut-out
    const DetectedSubject fine = makeSubject(discMask(100, 50, 50, 25, 10));
    const auto encoded = encodeSubjectStickers({empty, fine}, photo, CancellationToken::none());
    ASSERT_EQ(encoded.size(), 1);
    EXPECT_EQ(QImage::fromData(encoded[0].imagePng).size(), encoded[0].pixelSize);

    CancellationToken cancel;
    cancel.cancel();
    EXPECT_TRUE(encodeSubjectStickers({fine}, photo, cancel).isEmpty());
}

// The cut-outs a photo's subjects gave on their own leave with a photo retaken without a save;
// brushed (hand-made) ones stay, and a saved photo keeps all of its own.
TEST_F(UserStickerEditorTest, ARetakeTakesThePhotosAutomaticCutOutsWithIt) {
    auto recognizer = std::make_shared<PreparedRecognizer>();
    recognizer->automaticResult = {small, large};
    recognizer->promptedResult = makeSubject(discMask(200, 100, 100, 20, 10));
    store->setSubjectRecognizer(recognizer);
    store->setPhotoLibrary(std::make_shared<PhotoLibrary>(dir.filePath("library")));
    QSignalSpy persisted(store.get(), &TessivoStore::subjectStickerPersistenceFinished);
    QSignalSpy deleted(store.get(), &TessivoStore::userStickerDeletionFinished);
    struct Case {
        bool save;
        qsizetype stickersAfter;
    };
    for (const Case c : {Case{false, 1}, Case{true, 4}}) {
        SCOPED_TRACE(c.save ? "saved" : "retaken");
        if (store->stage() != AppStage::editor) {
            store->acceptPhoto(photo, false);
            ASSERT_TRUE(waitUntil([&] { return store->isEditorReady(); }));
            store->openEditor();
            ASSERT_TRUE(waitUntil([&] { return StoreTestAccess::subjectsSettled(*store); }));
        }
        // A brushed subject of its own for each photo (the library keeps one copy of a cut-out).
        recognizer->promptedResult = makeSubject(discMask(200, 100, c.save ? 60 : 100, 20, 10));
        persisted.clear();
        deleted.clear();
        store->identifyEntities(false);
        ASSERT_TRUE(waitUntil([&] { return persisted.count() == 1; }));
        store->identifyEntitiesAtPoints({QPointF(0.5, 0.2)});
        ASSERT_TRUE(waitUntil([&] { return persisted.count() == 2; }));
        if (c.save) {
            QSignalSpy finished(store.get(), &TessivoStore::saveFinished);
            store->saveEditedImage();
            ASSERT_TRUE(finished.wait(15000));
            ASSERT_TRUE(finished.first().first().toBool());
        } else {
            store->resetToCamera();
            ASSERT_TRUE(waitUntil([&] { return deleted.count() == 2; }));
        }
        EXPECT_EQ(store->userStickers().size(), c.stickersAfter);
        EXPECT_EQ(index().size(), c.stickersAfter);
    }
}
