// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the store's editing operations: every operation checks for a real change before
// recording one snapshot, plus sticker placement, regions, captions and outline settings.
#include "store_fixture.h"

#include <functional>
#include <numbers>

using namespace tessivo;
using namespace std::chrono_literals;
using tessivo::test::discMask;
using tessivo::test::spin;

namespace {

// One row of the table run by the first test: `arrange` runs on the fixture's store, then
// `noChange`, then `change`, and the test compares undo depth around the last two. A lambda may
// add its own EXPECTs, as the sticker-gesture row does with the returned `found` flag.
struct OperationCase {
    const char* name;
    std::function<void(TessivoStore&)> arrange;   // brings the document into a known state
    std::function<void(TessivoStore&)> noChange;  // must leave the document and the undo stack alone
    std::function<void(TessivoStore&)> change;    // must record exactly one snapshot
};

// The region, sticker and subject are built once as function-local statics, so their ids are the
// same on every call. operationCases captures those ids while withDocument later inserts the same
// objects, and the ids match only because both read these statics.
const ColorRegion& fixedRegion() {
    static const ColorRegion region = [] {
        ColorRegion r;
        r.strokeStyle = EditorStrokeStyle::dash;
        r.showStroke = true;
        r.strokeWidth = 0.32;
        return r;
    }();
    return region;
}
const PhotoSticker& fixedSticker() {
    static const PhotoSticker sticker = [] {
        PhotoSticker s;
        s.kind = StickerKind::builtIn("heart");
        return s;
    }();
    return sticker;
}
const DetectedSubject& fixedSubject() {
    static const DetectedSubject subject = makeSubject(discMask(160, 120, 80, 60, 30));
    return subject;
}

// Puts one region, one sticker, one subject and a caption into the document through
// restoreSnapshot. It starts from the store's current snapshot, so other fields keep their values.
// Undo depth is read only after arrange, so whatever this records is not counted.
void withDocument(TessivoStore& s) {
    EditorSnapshot snapshot = s.makeSnapshot();
    snapshot.colorRegions = {fixedRegion()};
    snapshot.stickers = {fixedSticker()};
    snapshot.detectedSubjects = {fixedSubject()};
    snapshot.caption.content = "caption";
    snapshot.caption.position = QPointF(0.5, 0.5);
    s.restoreSnapshot(snapshot);
}

std::vector<OperationCase> operationCases() {
    // A fresh random id that matches no region, sticker or subject, so every call made with it
    // must find nothing and record nothing.
    const QUuid missing = QUuid::createUuid();
    const QUuid region = fixedRegion().id, sticker = fixedSticker().id, subject = fixedSubject().id;
    return {
        {"deleteRegion", withDocument, [=](TessivoStore& s) { s.deleteRegion(missing); },
         [=](TessivoStore& s) { s.deleteRegion(region); }},
        {"beginRegionGesture", withDocument, [=](TessivoStore& s) { s.beginRegionGesture(missing); },
         [=](TessivoStore& s) { s.beginRegionGesture(region); }},
        {"deleteSticker", withDocument, [=](TessivoStore& s) { s.deleteSticker(missing); },
         [=](TessivoStore& s) { s.deleteSticker(sticker); }},
        {"beginStickerGesture", withDocument, [=](TessivoStore& s) { EXPECT_FALSE(s.beginStickerGesture(missing).found); },
         [=](TessivoStore& s) { EXPECT_TRUE(s.beginStickerGesture(sticker).found); }},
        {"setStrokeStyle subject",
         [](TessivoStore& s) {
             // Setting dash first makes the dash in noChange repeat the current subject style,
             // while none is a real change.
             withDocument(s);
             s.setStrokeStyle(EditorStrokeStyle::dash);
         },
         [](TessivoStore& s) { s.setStrokeStyle(EditorStrokeStyle::dash); },
         [](TessivoStore& s) { s.setStrokeStyle(EditorStrokeStyle::none); }},
        {"setStrokeStyle regions",
         [=](TessivoStore& s) {
             withDocument(s);
             // With a region selected, setStrokeStyle acts on the selected regions instead of the
             // subject. fixedRegion already uses dash, so dash is no change and none is one.
             s.selectRegion(region, false);
         },
         [](TessivoStore& s) { s.setStrokeStyle(EditorStrokeStyle::dash); },
         [](TessivoStore& s) { s.setStrokeStyle(EditorStrokeStyle::none); }},
        {"selectFrame", withDocument, [](TessivoStore& s) { s.selectFrame(PhotoFrameStyle::none); },
         [](TessivoStore& s) { s.selectFrame(PhotoFrameStyle::frame4); }},
        {"resetAdjustment",
         [](TessivoStore& s) {
             withDocument(s);
             // Contrast is moved by only 0.0005, so the row expects resetting it to count as no
             // change. Warmth at 0.4 gives the reset in `change` something real to undo.
             s.setAdjustment(PhotoAdjustmentKind::contrast, 1.0005);
             s.setAdjustment(PhotoAdjustmentKind::warmth, 0.4);
         },
         [](TessivoStore& s) { s.resetAdjustment(PhotoAdjustmentKind::contrast); },
         [](TessivoStore& s) { s.resetAdjustment(PhotoAdjustmentKind::warmth); }},
        {"selectNubraStyle", withDocument, [](TessivoStore& s) { s.selectNubraStyle(NubraStyle::none); },
         [](TessivoStore& s) { s.selectNubraStyle(NubraStyle::style3); }},
        {"commitCaptionText",
         [](TessivoStore& s) {
             withDocument(s);
             // Caption text is committed inside an editing session. Committing the same text that
             // withDocument stored must not record a step.
             s.beginCaptionEditing();
         },
         [](TessivoStore& s) { s.commitCaptionText("caption"); },
         [](TessivoStore& s) { s.commitCaptionText("new caption"); }},
        {"setCaptionFont", withDocument, [](TessivoStore& s) { s.setCaptionFont(NubraTextFont::reenie); },
         [](TessivoStore& s) { s.setCaptionFont(NubraTextFont::tape); }},
        {"setCaptionVisible", withDocument, [](TessivoStore& s) { s.setCaptionVisible(true); },
         [](TessivoStore& s) { s.setCaptionVisible(false); }},
        {"moveCaption", withDocument, [](TessivoStore& s) { s.moveCaption(0.5005, 0.5); },
         [](TessivoStore& s) { s.moveCaption(0.6, 0.5); }},
        {"setCaptionLayoutWidth", withDocument, [](TessivoStore& s) { s.setCaptionLayoutWidth(0.362); },
         [](TessivoStore& s) { s.setCaptionLayoutWidth(0.5); }},
        {"setCaptionScale", withDocument, [](TessivoStore& s) { s.setCaptionScale(1.002); },
         [](TessivoStore& s) { s.setCaptionScale(1.5); }},
        {"setCaptionColor", withDocument, [](TessivoStore& s) { s.setCaptionColor(0, 0, 0, 1); },
         [](TessivoStore& s) { s.setCaptionColor(1, 0, 0, 1); }},
        {"setCaptionAlignment", withDocument, [](TessivoStore& s) { s.setCaptionAlignment(TextOverlayAlignment::center); },
         [](TessivoStore& s) { s.setCaptionAlignment(TextOverlayAlignment::left); }},
        {"toggleSubject", withDocument, [=](TessivoStore& s) { s.toggleSubject(missing); },
         [=](TessivoStore& s) { s.toggleSubject(subject); }},
        {"deleteSubject", withDocument, [=](TessivoStore& s) { s.deleteSubject(missing); },
         [=](TessivoStore& s) { s.deleteSubject(subject); }},
        {"clearSubjectSelection", withDocument, [](TessivoStore& s) { s.clearSubjectSelection(); },
         [=](TessivoStore& s) {
             // Selecting a subject first records its own snapshot and gives clearing something to
             // clear, so this row expects two steps.
             s.toggleSubject(subject);
             s.clearSubjectSelection();
         }},
    };
}

}  // namespace

// For each row the document is arranged and settled before the undo depth is read, so steps
// recorded by arrange are not counted. noChange must keep the depth and the compared fields, and
// change must add exactly one step.
TEST_F(EditorStoreTest, EveryOperationTestsForAChangeFirstAndRecordsOneSnapshot) {
    for (const auto& c : operationCases()) {
        SCOPED_TRACE(c.name);
        c.arrange(*store);
        // ASSERT inside the loop ends the whole test, not just this row, if the store does not
        // settle.
        ASSERT_TRUE(settle());
        const int depth = undoDepth();
        // Only the region list and the caption text and position are compared below; other fields
        // may differ without failing a row.
        const EditorSnapshot before = store->makeSnapshot();
        c.noChange(*store);
        EXPECT_EQ(undoDepth(), depth) << "no change, no snapshot";
        EXPECT_EQ(store->makeSnapshot().colorRegions, before.colorRegions);
        EXPECT_EQ(store->makeSnapshot().caption.content, before.caption.content);
        EXPECT_EQ(store->makeSnapshot().caption.position, before.caption.position);
        c.change(*store);
        // The row is recognised by its name string, so renaming the clearSubjectSelection row
        // would make it expect one step instead of two.
        const int expected = QString(c.name) == "clearSubjectSelection" ? 2 : 1;  // toggle + clear
        EXPECT_EQ(undoDepth(), depth + expected);
        ASSERT_TRUE(settle());
    }
}

// Six built-in stickers walk a staggered grid. x steps by 0.14 over four columns from 0.28, y
// steps by 0.11 over three rows from 0.18, and rotation steps by 9 degrees over five values from
// -18. Sticker 5, for example, is column 5 mod 4 = 1 (0.42), row 5 mod 3 = 2 (0.40) and rotation 5
// mod 5 = 0 (-18 degrees).
TEST_F(EditorStoreTest, StickersArePlacedOnAStaggeredGrid) {
    store->selectTool(EditorTool::sticker);
    for (int i = 0; i < 6; ++i) store->addSticker(StickerKind::builtIn("star"));
    const auto& stickers = store->stickers();
    ASSERT_EQ(stickers.size(), 6);
    const struct {
        int index;
        QPointF center;
        double degrees;
    } expected[] = {{0, {0.28, 0.18}, -18}, {1, {0.42, 0.29}, -9}, {2, {0.56, 0.40}, 0},
                    {3, {0.70, 0.18}, 9},   {4, {0.28, 0.29}, 18}, {5, {0.42, 0.40}, -18}};
    for (const auto& e : expected) {
        const PhotoSticker& s = stickers[e.index];
        EXPECT_NEAR(s.center.x(), e.center.x(), 1e-9) << e.index;
        EXPECT_NEAR(s.center.y(), e.center.y(), 1e-9) << e.index;
        // Rotation is stored in radians; the table gives degrees and converts them here.
        EXPECT_NEAR(s.rotation, e.degrees * std::numbers::pi / 180, 1e-9) << e.index;
        EXPECT_DOUBLE_EQ(s.scale, 0.24);
        // Built-in stickers carry no image override; only the user sticker below has one.
        EXPECT_TRUE(s.imageOverride.isNull());
    }
    // Each add selects the new sticker and records one step, so the last one is selected after six
    // steps.
    EXPECT_EQ(store->selectedStickerID(), stickers.last().id);
    EXPECT_EQ(undoDepth(), 6);

    // A user sticker carries its decoded image.
    UserStickerAsset asset;
    asset.id = QUuid::createUuid();
    const QImage cutout = test::solidImage(30, 20, Qt::red);
    store->addSticker(StickerKind::user(asset), cutout);
    // Equal cache keys show that the sticker holds the passed image's data, not a separately
    // decoded image.
    EXPECT_EQ(store->stickers().last().imageOverride.cacheKey(), cutout.cacheKey());
}

TEST_F(EditorStoreTest, DeletingAnUnselectedStickerKeepsTheSelection) {
    store->selectTool(EditorTool::sticker);
    const QUuid first = store->addSticker(StickerKind::builtIn("a"));
    const QUuid second = store->addSticker(StickerKind::builtIn("b"));
    // The generation counts replacements of the sticker list. A delete raises it by exactly one,
    // which is what lets a gesture begun before it be refused.
    const int generation = store->stickerGeneration();
    store->deleteSticker(first);
    EXPECT_EQ(store->selectedStickerID(), second);
    EXPECT_EQ(store->stickerGeneration(), generation + 1);
    store->deleteSticker(second);
    // Deleting the selected sticker leaves nothing selected rather than picking a neighbour.
    EXPECT_FALSE(store->selectedStickerID());
}

TEST_F(EditorStoreTest, StickerGestureCommitsOnlyIntoTheListItBeganOn) {
    const QUuid id = store->addSticker(StickerKind::builtIn("a"));
    // beginStickerGesture returns whether the id was found and the list generation at that moment.
    // commitStickerEdit takes that generation back and applies the edit only while the list is
    // still the same one.
    const auto gesture = store->beginStickerGesture(id);
    ASSERT_TRUE(gesture.found);
    PhotoSticker moved = store->stickers().first();
    moved.center = QPointF(0.7, 0.7);
    EXPECT_TRUE(store->commitStickerEdit(moved, gesture.generation));
    EXPECT_EQ(store->stickers().first().center, QPointF(0.7, 0.7));

    // This gesture's generation predates the undo below, so its commit must be refused even though
    // the sticker id still exists.
    const auto stale = store->beginStickerGesture(id);
    store->undo();  // replaces the list meanwhile
    moved.center = QPointF(0.1, 0.1);
    EXPECT_FALSE(store->commitStickerEdit(moved, stale.generation));
}

// The spy counts preview renders started; a switch starts one only when the new tool's preview
// differs from what is shown.
TEST_F(EditorStoreTest, ToolSwitchesRenderOnlyWhenThePreviewNeedsIt) {
    QSignalSpy started(store.get(), &TessivoStore::editorPreviewRenderStarted);
    store->selectTool(EditorTool::entity);  // already selected
    EXPECT_EQ(started.count(), 0);

    // No colour keep: the sticker tool shows the plain photo and the screen draws the rest.
    store->selectTool(EditorTool::sticker);
    EXPECT_TRUE(store->editorPreviewImage().isNull());
    EXPECT_EQ(started.count(), 0);
    // Adjust needs a rendered preview, so exactly one render starts.
    store->selectTool(EditorTool::adjust);
    EXPECT_EQ(started.count(), 1);
    ASSERT_TRUE(settle());

    EditorSnapshot s = store->makeSnapshot();
    // A subject mask plus a region turn on the colour keep, after which the sticker tool also
    // needs a render of its own.
    s.subjectMask = discMask(160, 120, 80, 60, 30);
    s.colorRegions = {ColorRegion{}};
    store->restoreSnapshot(s);
    ASSERT_TRUE(settle());
    // Renders started by the restore are counted first, so only the tool switch's render is
    // measured.
    const int before = int(started.count());
    store->selectTool(EditorTool::sticker);
    EXPECT_FALSE(store->editorPreviewImage().isNull());
    EXPECT_EQ(started.count(), before + 1) << "with colour keep the preview is rendered without the live regions";
}

TEST_F(EditorStoreTest, OutlineWidthChangesBelowATenthOfAPercentAreIgnored) {
    QSignalSpy started(store.get(), &TessivoStore::editorPreviewRenderStarted);
    const double width = store->strokeWidth();
    // Width changes closer than 0.001 to the current width are dropped: width + 0.0005 leaves
    // strokeWidth unchanged, while width + 0.01 is applied.
    store->applyStrokeWidth({}, width + 0.0005);
    EXPECT_DOUBLE_EQ(store->strokeWidth(), width);
    store->applyStrokeWidth({}, width + 0.01);
    EXPECT_DOUBLE_EQ(store->strokeWidth(), width + 0.01);
    EXPECT_EQ(started.count(), 0) << "the render waits 16 ms";
    // waitUntil polls until the delayed render has started exactly once.
    ASSERT_TRUE(test::waitUntil([&] { return started.count() == 1; }));
    EXPECT_FALSE(store->canUndo()) << "the slider's begin records the snapshot, not each change";

    // Regions: a width drag is one undo step.
    EditorSnapshot s = store->makeSnapshot();
    ColorRegion a, b;
    s.colorRegions = {a, b};
    store->restoreSnapshot(s);
    store->selectRegion(a.id, false);
    store->selectRegion(b.id, true);
    const int depth = undoDepth();
    // Begin records the one snapshot for the whole drag; the two applies and the end add nothing
    // more.
    store->beginRegionStrokeWidthEditing();
    store->applyStrokeWidth(store->selectedRegionIDs(), 0.5);
    store->applyStrokeWidth(store->selectedRegionIDs(), 0.6);
    // The end value 1.7 comes back as 1.0 and is written to every selected region, the region
    // setting and the panel.
    store->endRegionStrokeWidthEditing(1.7);
    EXPECT_EQ(undoDepth(), depth + 1);
    for (const auto& r : store->colorRegions()) EXPECT_DOUBLE_EQ(r.strokeWidth, 1.0);
    EXPECT_DOUBLE_EQ(store->regionStrokeWidth(), 1.0);
    EXPECT_DOUBLE_EQ(store->panelStrokeWidth(), 1.0);
    // The set of regions being edited is cleared once the drag ends.
    EXPECT_FALSE(StoreTestAccess::strokeWidthEditingRegionIDs(*store));
}

TEST_F(EditorStoreTest, OutlineStyleOfSubjectAndRegions) {
    // Choosing a visible style for the subject also turns its outline on; none turns it off.
    store->setStrokeStyle(EditorStrokeStyle::dash);
    EXPECT_TRUE(store->showStroke());
    const int depth = undoDepth();
    store->setStrokeStyle(EditorStrokeStyle::dash);
    EXPECT_EQ(undoDepth(), depth);
    store->setStrokeStyle(EditorStrokeStyle::none);
    EXPECT_FALSE(store->showStroke());
    EXPECT_EQ(store->panelStrokeStyle(), EditorStrokeStyle::none);

    EditorSnapshot s = store->makeSnapshot();
    ColorRegion region;
    // Two regions with only the first selected; the default-constructed second keeps dash.
    s.colorRegions = {region, ColorRegion{}};
    store->restoreSnapshot(s);
    store->selectRegion(region.id, false);
    store->setStrokeStyle(EditorStrokeStyle::star);
    EXPECT_EQ(store->colorRegions()[0].strokeStyle, EditorStrokeStyle::star);
    EXPECT_EQ(store->colorRegions()[1].strokeStyle, EditorStrokeStyle::dash) << "only selected regions change";
    EXPECT_EQ(store->regionStrokeStyle(), EditorStrokeStyle::star);
    EXPECT_EQ(store->panelStrokeStyle(), EditorStrokeStyle::star);
    EXPECT_FALSE(store->showStroke()) << "the subject outline is untouched";
}

// The limit counts user-perceived characters, not code units. A character made of several code
// points that sits at position 180 is kept whole, and only what follows it is dropped.
TEST_F(EditorStoreTest, CaptionKeepsAtMost180CharactersWithoutSplittingOne) {
    store->beginCaptionEditing();
    const QString family = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
    const QString accented = QString::fromUtf8("e\xCC\x81");  // e + combining acute: one character
    const struct {
        QString text;
        QString kept;
    } cases[] = {
        {QString(200, 'a'), QString(180, 'a')},
        {QString(179, 'a') + family + "tail", QString(179, 'a') + family},
        {QString(179, 'a') + accented + "x", QString(179, 'a') + accented},
        {QString(180, 'b'), QString(180, 'b')},
    };
    // All four commits fall in the one editing session begun above.
    for (const auto& c : cases) {
        store->commitCaptionText(c.text);
        EXPECT_EQ(store->textOverlay().content, c.kept);
    }
    // One editing session is one undo step, and the same text again changes nothing.
    EXPECT_EQ(undoDepth(), 1);
    store->endCaptionTextEditing();
    // After the session ends, committing the text the caption already holds records no step.
    store->commitCaptionText(QString(180, 'b'));
    EXPECT_EQ(undoDepth(), 1);
}

// Updates within one drag share a flag that lets only the first update record a snapshot. Clearing
// the flag starts a new drag.
TEST_F(EditorStoreTest, CaptionGesturesAreOneUndoStepEach) {
    store->commitCaptionText("move me");
    store->endCaptionTextEditing();
    const int depth = undoDepth();
    for (int i = 1; i <= 10; ++i) store->moveCaption(0.05 * i, 0.5);
    EXPECT_EQ(undoDepth(), depth + 1) << "one drag, one step";
    store->nubraTextMoveHasPushedSnapshot = false;  // the drag ends
    // Positions are clamped to -0.25..1.25 on each axis, so (2, -1) becomes (1.25, -0.25).
    store->moveCaption(2, -1);
    EXPECT_EQ(store->textOverlay().position, QPointF(1.25, -0.25));
    EXPECT_EQ(undoDepth(), depth + 2);

    // Colour picks clear the flag around each pick: two picks, two steps.
    for (double red : {0.2, 0.4}) {
        // Clearing the flag before and after each pick makes every pick record its own step.
        store->nubraTextColorHasPushedSnapshot = false;
        store->setCaptionColor(red, 0, 0, 1);
        store->nubraTextColorHasPushedSnapshot = false;
    }
    EXPECT_EQ(undoDepth(), depth + 4);

    // Scale is capped at 2.8, and layout width is floored at 0.1.
    store->setCaptionScale(9);
    EXPECT_DOUBLE_EQ(store->textOverlay().scale, 2.8);
    store->setCaptionLayoutWidth(0);
    EXPECT_DOUBLE_EQ(store->textOverlay().layoutWidth, 0.1);
}

// Undo ends a caption gesture: the same gesture again after an undo is a step of its own, so the
// next undo takes back only that gesture and leaves the caption text.
TEST_F(EditorStoreTest, CaptionGestureAfterUndoIsAStepOfItsOwn) {
    const struct {
        const char* name;
        std::function<void(TessivoStore&, double)> gesture;  // a few updates of one gesture ending near `to`
    } cases[] = {
        {"move", [](TessivoStore& s, double to) { for (double t : {to - 0.1, to - 0.05, to}) s.moveCaption(t, 0.5); }},
        {"colour", [](TessivoStore& s, double to) { for (double t : {to - 0.1, to}) s.setCaptionColor(t, 0.2, 0.2, 1); }},
        {"scale", [](TessivoStore& s, double to) { for (double t : {to - 0.1, to}) s.setCaptionScale(1 + t); }},
        {"width", [](TessivoStore& s, double to) { for (double t : {to - 0.1, to}) s.setCaptionLayoutWidth(t); }},
    };
    // Each case first types a caption in its own session, so the typed overlay is the state that
    // both undos must return to.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store->beginCaptionEditing();
        store->commitCaptionText(QStringLiteral("caption for %1").arg(QLatin1String(c.name)));
        store->endCaptionTextEditing();
        const TextOverlay typed = store->textOverlay();
        const int depth = undoDepth();

        c.gesture(*store, 0.4);
        EXPECT_EQ(undoDepth(), depth + 1);
        store->undo();
        EXPECT_EQ(store->textOverlay(), typed);

        // If the undo left the gesture flag set, this run would record nothing and the depth check
        // would fail.
        c.gesture(*store, 0.7);
        EXPECT_EQ(undoDepth(), depth + 1) << "the gesture after the undo is a new step";
        store->undo();
        EXPECT_EQ(store->textOverlay(), typed) << "undo takes back the second gesture, not the typing";
    }
}

TEST_F(EditorStoreTest, CaptionEditingStartsAtTheSubject) {
    // Bounds at (0.2, 0.4) of size 0.2 by 0.2 have their centre at (0.3, 0.5), where editing
    // places the caption. Beginning to edit also makes a hidden caption visible.
    StoreTestAccess::setSelectedSubjectBounds(*store, QRectF(0.2, 0.4, 0.2, 0.2));
    store->setCaptionVisible(false);
    store->beginCaptionEditing();
    EXPECT_TRUE(store->textOverlay().isVisible);
    ASSERT_TRUE(store->textOverlay().position);
    EXPECT_NEAR(store->textOverlay().position->x(), 0.3, 1e-9);
    EXPECT_NEAR(store->textOverlay().position->y(), 0.5, 1e-9);
    EXPECT_TRUE(store->isNubraTextEditing());
    store->commitCaptionText("x");
    store->selectCaption();
    EXPECT_TRUE(store->isNubraTextSelected());
    // Hiding the caption also drops its selection.
    store->setCaptionVisible(false);
    EXPECT_FALSE(store->isNubraTextSelected());
}

TEST_F(EditorStoreTest, EntityBrushOnlyAddsSubjects) {
    // Two subjects with only the left one selected. The brush returns true when it touches a
    // subject, and touching an already selected one changes nothing. A miss returns false, and
    // adding the right subject records the stroke's single snapshot.
    const DetectedSubject left = makeSubject(discMask(160, 120, 40, 60, 20));
    const DetectedSubject right = makeSubject(discMask(160, 120, 120, 60, 20));
    EditorSnapshot s = store->makeSnapshot();
    s.detectedSubjects = {left, right};
    s.selectedSubjectIDs = {left.id};
    store->restoreSnapshot(s);
    const int depth = undoDepth();

    store->beginEntityBrushStroke();
    EXPECT_TRUE(store->applyEntityBrush({QPointF(0.25, 0.5)})) << "over the selected subject";
    EXPECT_EQ(undoDepth(), depth);
    EXPECT_FALSE(store->applyEntityBrush({QPointF(0.5, 0.05)})) << "missing every subject";
    EXPECT_TRUE(store->applyEntityBrush({QPointF(0.5, 0.05), QPointF(0.75, 0.5)}));
    // Touching the right subject again in the same stroke still returns true but, as the depth
    // check shows, records nothing more.
    EXPECT_TRUE(store->applyEntityBrush({QPointF(0.76, 0.5)}));
    EXPECT_EQ(store->selectedSubjectIDs(), (QSet<QUuid>{left.id, right.id}));
    EXPECT_EQ(undoDepth(), depth + 1) << "one stroke, one snapshot";
    // The new selection starts a subject render; the test waits until it finishes and leaves a
    // mask.
    ASSERT_TRUE(test::waitUntil([&] { return !StoreTestAccess::subjectOutputRenderRunning(*store) && !store->subjectMask().isNull(); }));

    // While an entity is being identified, the brush refuses any stroke.
    StoreTestAccess::setIsIdentifyingEntity(*store, true);
    EXPECT_FALSE(store->applyEntityBrush({QPointF(0.25, 0.5)}));
}

TEST_F(EditorStoreTest, OfferedRegionCreationUsesTheRegionSettings) {
    // addColorRegion copies the region outline settings and the chosen shape into the new region,
    // selects only that region and records one step.
    store->selectShape(SelectiveShape::shape5);
    const int depth = undoDepth();
    const QUuid id = store->addColorRegion();
    ASSERT_EQ(store->colorRegions().size(), 1);
    const ColorRegion& region = store->colorRegions().first();
    EXPECT_EQ(region.id, id);
    EXPECT_EQ(region.shape, SelectiveShape::shape5);
    EXPECT_EQ(region.strokeStyle, store->regionStrokeStyle());
    EXPECT_EQ(region.showStroke, store->regionShowStroke());
    EXPECT_DOUBLE_EQ(region.strokeWidth, store->regionStrokeWidth());
    EXPECT_EQ(store->selectedRegionIDs(), QSet<QUuid>{id});
    EXPECT_EQ(undoDepth(), depth + 1);
    ASSERT_TRUE(settle());
    // The rendered signature is '|'-separated, and the test checks that one of its fields is
    // filled once a region exists.
    EXPECT_FALSE(StoreTestAccess::renderedEditorPreviewSignature(*store)->split('|')[3].isEmpty());

    // A second one does not sit exactly on the first; a region gesture writes its result back.
    const QUuid second = store->addColorRegion();
    // The second region is placed away from the first.
    EXPECT_NE(store->colorRegions()[1].center, store->colorRegions()[0].center);
    store->beginRegionGesture(second);
    ColorRegion moved = store->colorRegions()[1];
    moved.center = QPointF(0.8, 0.8);
    // commitRegionEdit writes the moved copy back after beginRegionGesture, and the undo below
    // restores the earlier centre.
    EXPECT_TRUE(store->commitRegionEdit(moved));
    EXPECT_EQ(store->colorRegions()[1].center, QPointF(0.8, 0.8));
    store->undo();
    EXPECT_NE(store->colorRegions()[1].center, QPointF(0.8, 0.8));
    EXPECT_EQ(store->selectedShape(), SelectiveShape::shape5);
}

TEST_F(EditorStoreTest, SelectionRules) {
    // Selections exclude one another: a region selection clears the sticker selection, choosing a
    // frame clears the regions, and switching to the adjust tool clears the caption selection.
    withDocument(*store);
    const QUuid region = fixedRegion().id, sticker = fixedSticker().id;
    store->selectSticker(sticker);
    EXPECT_EQ(store->selectedStickerID(), sticker);
    store->selectRegion(region, false);
    EXPECT_FALSE(store->selectedStickerID()) << "a region selection clears the sticker selection";
    store->selectFrame(PhotoFrameStyle::frame2);
    EXPECT_TRUE(store->selectedRegionIDs().isEmpty());
    store->selectCaption();
    EXPECT_TRUE(store->isNubraTextSelected());
    store->selectTool(EditorTool::adjust);
    EXPECT_FALSE(store->isNubraTextSelected());
}

TEST_F(EditorStoreTest, CompareTogglesTheOriginal) {
    // The compare flag becomes part of the preview signature, so each toggle makes the settled
    // render carry the new value.
    store->toggleShowOriginalImage();
    EXPECT_TRUE(store->showOriginalImage());
    ASSERT_TRUE(settle());
    EXPECT_EQ(StoreTestAccess::renderedEditorPreviewSignature(*store)->split('|')[18], "original:1");
    store->toggleShowOriginalImage();
    ASSERT_TRUE(settle());
    EXPECT_EQ(StoreTestAccess::renderedEditorPreviewSignature(*store)->split('|')[18], "original:0");
}
