// SPDX-License-Identifier: GPL-3.0-or-later
// The kept edit: the document's JSON coding, the draft folder (whole writes, reading back, damaged
// drafts set aside, links never followed) and the keeper's writes, deletions and offer.
#include "app/draft_keeper.h"
#include "app/editor_draft.h"
#include "document/document_json.h"
#include "store_fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

using namespace tessivo;
using namespace std::chrono_literals;

namespace {

// A document with every kind of part set away from its default.
EditorDocument editedDocument() {
    EditorDocument d;
    d.selectedFilter = PhotoFilter::polaroid;
    d.photoAdjustments.set(PhotoAdjustmentKind::contrast, 1.2);
    d.photoAdjustments.set(PhotoAdjustmentKind::warmth, -0.3);
    ColorRegion region;
    region.shape = SelectiveShape::shape7;
    region.center = {0.3, 0.6};
    region.size = {0.25, 0.5};
    region.rotation = 0.4;
    region.strokeStyle = EditorStrokeStyle::heart;
    d.colorRegions = {region};
    PhotoSticker sticker;
    sticker.kind = StickerKind::builtIn("sticker_3");
    sticker.center = {0.7, 0.2};
    sticker.scale = 0.4;
    sticker.rotation = -1.0;
    d.stickers = {sticker};
    d.selectedFrameStyle = PhotoFrameStyle::frame4;
    d.showStroke = true;
    d.strokeStyle = EditorStrokeStyle::star;
    d.strokeWidth = 0.6;
    d.nubraStyle = NubraStyle::style2;
    d.caption.content = QStringLiteral("Hello, 世界");
    d.caption.color = {0.2, 0.4, 0.6, 1};
    d.caption.font = NubraTextFont::tape;
    d.caption.setScale(1.5);
    d.caption.alignment = TextOverlayAlignment::right;
    d.caption.setPosition({0.4, 0.8});
    d.regionShowStroke = false;
    d.regionStrokeStyle = EditorStrokeStyle::solid;
    d.regionStrokeWidth = 0.1;
    return d;
}

// A grayscale mask whose middle half on each axis is 255 and whose rest is 0. For 64 by 48 that is
// columns 16 to 47 of rows 12 to 35, so the centre point lies inside at any size.
QImage halfMask(int w, int h) {
    QImage m(w, h, QImage::Format_Grayscale8);
    m.fill(0);
    for (int y = h / 4; y < h * 3 / 4; ++y) std::memset(m.scanLine(y) + w / 4, 255, size_t(w / 2));
    return m;
}

// Returns true only when the file opens and every byte is written; a short write counts as
// failure.
bool writeText(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace

// Both a set offset and an absent one must decode to exactly what was encoded, so an empty
// optional must not come back as a centred offset.
TEST(DocumentJson, everyPartSurvivesTheRoundTrip) {
    // A photo moved in its print's window, and a document that keeps saving the whole photo (no
    // offset), which must not come back centred.
    for (const std::optional<QPointF> offset : {std::optional<QPointF>(QPointF(0.25, 0.75)), std::optional<QPointF>()}) {
        EditorDocument d = editedDocument();
        d.printOffset = offset;
        const DecodedDocument back = decodeDocumentJson(encodeDocumentJson(d));
        ASSERT_TRUE(back.document) << qPrintable(back.error);
        EXPECT_EQ(*back.document, d);
        EXPECT_EQ(back.document->printOffset, offset);
    }
}

// Each case damages one part of a good encoding. Decoding must then give no document and a
// non-empty error rather than a partial document.
TEST(DocumentJson, damagedDocumentsAreRefusedAndNumbersClamped) {
    const QJsonObject good = encodeDocumentJson(editedDocument());
    struct Case {
        const char* what;
        std::function<void(QJsonObject&)> damage;
    };
    const Case cases[] = {
        {"unknown filter", [](QJsonObject& o) { o["filter"] = "sepia"; }},
        {"missing caption", [](QJsonObject& o) { o.remove("caption"); }},
        {"adjustment as text", [](QJsonObject& o) { o["adjustments"] = QJsonObject{{"exposure", "1"}}; }},
        {"region without id", [](QJsonObject& o) {
             QJsonArray regions = o["colorRegions"].toArray();
             QJsonObject r = regions[0].toObject();
             r.remove("id");
             regions[0] = r;
             o["colorRegions"] = regions;
         }},
        {"sticker list of numbers", [](QJsonObject& o) { o["stickers"] = QJsonArray{1, 2}; }},
    };
    for (const Case& c : cases) {
        QJsonObject o = good;
        c.damage(o);
        const DecodedDocument back = decodeDocumentJson(o);
        EXPECT_FALSE(back.document) << c.what;
        EXPECT_FALSE(back.error.isEmpty()) << c.what;
    }
    // Out-of-range numbers come back inside the ranges the editor allows.
    QJsonObject o = good;
    // A width of 40 comes back as 1.0, and a caption scale of 99 comes back as
    // TextOverlay::maximumScale.
    o["strokeWidth"] = 40.0;
    QJsonObject caption = o["caption"].toObject();
    caption["scale"] = 99.0;
    o["caption"] = caption;
    const DecodedDocument back = decodeDocumentJson(o);
    ASSERT_TRUE(back.document);
    EXPECT_EQ(back.document->strokeWidth, 1.0);
    EXPECT_EQ(back.document->caption.scale, TextOverlay::maximumScale);
}

class DraftFolderTest : public ::testing::Test {
protected:
    // Each test gets its own temporary directory, and the draft folder is "Draft" inside it.
    QString folderPath() const { return dir.filePath("Draft"); }
    // Two subjects with masks of different sizes and only the second selected, so a read-back must
    // keep order, mask size and selection.
    EditorDraft draftWithSubjects() {
        EditorDraft draft{test::gradientPhoto(320, 240), editedDocument()};
        const DetectedSubject a = makeSubject(halfMask(64, 48));
        const DetectedSubject b = makeSubject(halfMask(128, 96));
        draft.document.detectedSubjects = {a, b};
        draft.document.selectedSubjectIDs = {b.id};
        return draft;
    }
    QTemporaryDir dir;
};

TEST_F(DraftFolderTest, writtenDraftReadsBackWithItsPhotoSubjectsAndSelection) {
    DraftFolder folder(folderPath());
    // A folder that does not exist yet reads as none, not as unreadable.
    EXPECT_EQ(folder.read().state, DraftFolder::State::none);
    const EditorDraft draft = draftWithSubjects();
    ASSERT_TRUE(folder.write(draft));

    // Reading through a new DraftFolder on the same path checks what the first one wrote to disk.
    const DraftFolder::ReadResult read = DraftFolder(folderPath()).read();
    ASSERT_EQ(read.state, DraftFolder::State::readable) << qPrintable(read.error);
    const EditorDraft& back = *read.draft;
    EXPECT_EQ(back.photo.size(), QSize(320, 240));
    // JPEG: close to the photo, not equal.
    const QColor original = draft.photo.pixelColor(100, 100), kept = back.photo.pixelColor(100, 100);
    EXPECT_NEAR(kept.red(), original.red(), 12);
    EXPECT_NEAR(kept.green(), original.green(), 12);
    ASSERT_EQ(back.document.detectedSubjects.size(), 2);
    EXPECT_EQ(back.document.detectedSubjects[1].id, draft.document.detectedSubjects[1].id);
    EXPECT_EQ(back.document.detectedSubjects[1].mask.size(), QSize(128, 96));
    EXPECT_EQ(back.document.selectedSubjectIDs, draft.document.selectedSubjectIDs);
    // Hit testing takes normalised coordinates, and the centre lies in halfMask's filled block.
    EXPECT_TRUE(back.document.detectedSubjects[0].hitTestMask.hits({0.5, 0.5}));
    EXPECT_EQ(back.document.colorRegions, draft.document.colorRegions);
    EXPECT_EQ(back.document.caption, draft.document.caption);

    // A second write of an edit keeps the photo file and leaves no stray files behind.
    EditorDraft edited = draft;
    edited.document.selectedFrameStyle = PhotoFrameStyle::frame1;
    // Dropping a subject means its mask file must go, leaving three files.
    edited.document.detectedSubjects.removeFirst();
    ASSERT_TRUE(folder.write(edited));
    const QStringList files = QDir(folderPath()).entryList(QDir::Files);
    EXPECT_EQ(files.size(), 3) << qPrintable(files.join(' '));  // draft.json, the photo, one mask
    EXPECT_EQ(DraftFolder(folderPath()).read().draft->document.selectedFrameStyle, PhotoFrameStyle::frame1);

    // remove deletes the whole draft folder.
    folder.remove();
    EXPECT_FALSE(QFileInfo::exists(folderPath()));
}

// Damaged drafts are reported unreadable (never a crash) and set aside with their files.
TEST_F(DraftFolderTest, damagedDraftsAreUnreadableAndSetAside) {
    // Each case writes a fresh draft into its own temporary root, damages one part, and expects
    // read to report unreadable with an error. setAside then moves the folder to a sibling named
    // Draft-unreadable-*, after which the path reads as none.
    struct Case {
        const char* what;
        std::function<void(const QDir&)> damage;
    };
    // These helpers read and rewrite draft.json so that a case can change single keys.
    auto json = [](const QDir& d) {
        QFile f(d.filePath("draft.json"));
        f.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(f.readAll()).object();
    };
    auto rewrite = [](const QDir& d, const QJsonObject& o) { writeText(d.filePath("draft.json"), QJsonDocument(o).toJson()); };
    const Case cases[] = {
        {"not JSON", [](const QDir& d) { writeText(d.filePath("draft.json"), "{ not json"); }},
        {"truncated photo", [&](const QDir& d) {
             // Cutting the photo file to 40 bytes leaves a photo that must fail to load.
             const QString photo = d.filePath(json(d)["photo"].toString());
             QFile f(photo);
             f.open(QIODevice::ReadWrite);
             f.resize(40);
         }},
        {"photo outside the folder", [&](const QDir& d) {
             QJsonObject o = json(d);
             // A photo path that climbs out of the folder must be refused.
             o["photo"] = "../photo-x.jpg";
             rewrite(d, o);
         }},
        {"other version", [&](const QDir& d) {
             QJsonObject o = json(d);
             // A version number the reader does not accept.
             o["version"] = 99;
             rewrite(d, o);
         }},
        {"document damaged", [&](const QDir& d) {
             QJsonObject o = json(d);
             // A document with almost every part missing must fail decoding, as in the JSON test
             // above.
             o["document"] = QJsonObject{{"filter", "none"}};
             rewrite(d, o);
         }},
        {"photo is a link", [&](const QDir& d) {
             // The photo is moved out of the folder and replaced by a link to it; the reader must
             // refuse the link even though it points at a valid photo.
             const QString photo = d.filePath(json(d)["photo"].toString());
             const QString elsewhere = d.absoluteFilePath("../elsewhere.jpg");
             QFile::remove(elsewhere);
             QFile::rename(photo, elsewhere);
             QFile::link(elsewhere, photo);
         }},
    };
    for (const Case& c : cases) {
        // A root per case makes each check find exactly one set-aside folder.
        QTemporaryDir root;
        const QString path = root.filePath("Draft");
        DraftFolder folder(path);
        ASSERT_TRUE(folder.write(draftWithSubjects()));
        c.damage(QDir(path));
        const DraftFolder::ReadResult read = folder.read();
        EXPECT_EQ(read.state, DraftFolder::State::unreadable) << c.what;
        EXPECT_FALSE(read.error.isEmpty()) << c.what;
        EXPECT_TRUE(folder.setAside()) << c.what;
        EXPECT_EQ(folder.read().state, DraftFolder::State::none) << c.what;
        const QStringList kept = QDir(root.path()).entryList({"Draft-unreadable-*"}, QDir::Dirs);
        EXPECT_EQ(kept.size(), 1) << c.what;
    }
}

// A link in place of the folder or of the document is never written through.
TEST_F(DraftFolderTest, linksAreNotWrittenThrough) {
    // The draft path is a link to another directory, so write must fail and leave the target
    // empty, and remove deletes only the link.
    const QString target = dir.filePath("target");
    QDir().mkpath(target);
    ASSERT_TRUE(QFile::link(target, folderPath()));
    DraftFolder folder(folderPath());
    EXPECT_FALSE(folder.write(draftWithSubjects()));
    EXPECT_TRUE(QDir(target).entryList(QDir::Files).isEmpty());
    folder.remove();  // removes the link only
    EXPECT_TRUE(QFileInfo(target).isDir());

    // Here the folder is real but draft.json is a link to an outside file. Write succeeds by
    // replacing the link, the outside file keeps its bytes, and the new draft reads back.
    const QString victim = dir.filePath("victim.txt");
    ASSERT_TRUE(writeText(victim, "keep me"));
    QDir().mkpath(folderPath());
    ASSERT_TRUE(QFile::link(victim, QDir(folderPath()).filePath("draft.json")));
    ASSERT_TRUE(folder.write(draftWithSubjects()));
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "keep me");
    EXPECT_EQ(folder.read().state, DraftFolder::State::readable);
}

// The keeper over a store: written after edits and kept when the editor is left only by closing;
// deleted by a retake; offered at the next start and continued into the editor with the document.
class DraftKeeperTest : public EditorStoreTest {
protected:
    // A new DraftFolder over the same path on each call, so the keeper and the checks share only
    // the files on disk.
    std::shared_ptr<DraftFolder> folder() { return std::make_shared<DraftFolder>(dir.filePath("Draft")); }
};

TEST_F(DraftKeeperTest, editsAreKeptOfferedAndContinued) {
    // Two quick edits are gathered into one write, and writeNow forces a write at once, as on
    // closing the window.
    auto keeper = std::make_unique<DraftKeeper>(store.get(), folder());
    QSignalSpy written(keeper.get(), &DraftKeeper::draftWritten);
    store->selectFrame(PhotoFrameStyle::frame3);
    store->commitCaptionText(QStringLiteral("kept"));
    ASSERT_TRUE(written.wait(5000));
    EXPECT_EQ(written.count(), 1);  // two edits in quick succession, one write
    EXPECT_TRUE(written.first().first().toBool());
    store->selectNubraStyle(NubraStyle::style1);
    ASSERT_TRUE(keeper->writeNow());  // the window closes

    // The next start.
    keeper.reset();
    makeStore();
    keeper = std::make_unique<DraftKeeper>(store.get(), folder());
    QSignalSpy looked(keeper.get(), &DraftKeeper::lookedForDraft);
    // lookForDraft signals lookedForDraft when done, and offered is then true for a readable
    // draft.
    keeper->lookForDraft();
    ASSERT_TRUE(looked.wait(5000));
    ASSERT_TRUE(keeper->offered());
    // Continuing clears the offer and moves the store to developing. Once the editor is ready it
    // opens with the draft's frame, caption and style.
    keeper->continueDraft();
    EXPECT_FALSE(keeper->offered());
    EXPECT_EQ(store->stage(), AppStage::developing);
    ASSERT_TRUE(test::waitUntil([&] { return store->isEditorReady(); }));
    store->openEditor();
    EXPECT_EQ(store->sourceImage().size(), QSize(1600, 1200));
    EXPECT_EQ(store->selectedFrameStyle(), PhotoFrameStyle::frame3);
    EXPECT_EQ(store->textOverlay().content, "kept");
    EXPECT_EQ(store->nubraStyle(), NubraStyle::style1);

    // A retake finishes the edit: nothing is offered afterwards.
    store->resetToCamera();
    keeper->waitForIdle();
    EXPECT_EQ(folder()->read().state, DraftFolder::State::none);
}

TEST_F(DraftKeeperTest, unreadableDraftIsSetAsideAndNotOffered) {
    // A draft.json that cannot be decoded: the keeper sets the folder aside instead of offering
    // it. That leaves no draft.json in place and one Draft-unreadable-* folder.
    QDir().mkpath(dir.filePath("Draft"));
    ASSERT_TRUE(writeText(dir.filePath("Draft/draft.json"), "\xff\xfe garbage"));
    DraftKeeper keeper(store.get(), folder());
    QSignalSpy looked(&keeper, &DraftKeeper::lookedForDraft);
    keeper.lookForDraft();
    ASSERT_TRUE(looked.wait(5000));
    EXPECT_FALSE(keeper.offered());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Draft/draft.json")));
    EXPECT_EQ(QDir(dir.path()).entryList({"Draft-unreadable-*"}, QDir::Dirs).size(), 1);
}
