// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the store's render requests: one render for repeated requests, stale and voided results
// dropped, debouncing, and which edits ask for which render.
#include "app/signatures.h"
#include "store_fixture.h"

#include <QElapsedTimer>
#include <functional>

using namespace tessivo;
using namespace std::chrono_literals;
using tessivo::test::discMask;
using tessivo::test::spin;
using tessivo::test::waitUntil;

namespace {
// The signature of the last rendered editor preview, split at '|'; the tests read its fields by
// index. When nothing has been rendered, the list holds one empty string.
QStringList renderedParts(const TessivoStore& store) {
    return StoreTestAccess::renderedEditorPreviewSignature(store).value_or(QString()).split('|');
}
}  // namespace

// Three requests with the same inputs start one render. Field 2 holds the adjustments scaled by
// 10000, so contrast 1.3 shows as 13000 in third place and exposure 0 as 0 in first place.
TEST_F(EditorStoreTest, RepeatedRequestsStartOneRender) {
    QSignalSpy started(store.get(), &TessivoStore::editorPreviewRenderStarted);
    store->setAdjustment(PhotoAdjustmentKind::contrast, 1.3);
    for (int i = 0; i < 3; ++i) store->requestEditorPreviewRender();
    EXPECT_EQ(started.count(), 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(renderedParts(*store)[2], "0,0,13000,10000,0,0,0");

    // The shown preview already is this one: nothing renders and the image stays.
    const qint64 shown = store->editorPreviewImage().cacheKey();
    // The generation advances for each preview delivered. An unchanged generation together with
    // the same cacheKey shows that nothing new was shown.
    const int generation = store->editorPreviewGeneration();
    store->requestEditorPreviewRender();
    // Gives a render that should not start time to start and deliver.
    spin(100ms);
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(store->editorPreviewImage().cacheKey(), shown);
    EXPECT_EQ(store->editorPreviewGeneration(), generation);
}

// The mono render has finished on the worker, but its result is still queued to the main thread.
// The exposure change and the new request void it, so one preview arrives (generation + 1) and it
// carries both mono and exposure 1.0, shown as 10000 in the first adjustment field.
TEST_F(EditorStoreTest, StaleResultIsDropped) {
    const int generation = store->editorPreviewGeneration();
    store->selectFilter(PhotoFilter::mono);
    // The mono render finishes and its result waits in the main thread's queue …
    StoreTestAccess::editorPreviewRenderScheduler(*store).waitForIdle();
    // … when an input changes: the newer request voids it.
    store->setAdjustment(PhotoAdjustmentKind::exposure, 1.0);
    store->requestEditorPreviewRender();
    ASSERT_TRUE(settle());
    // Extra time, so a voided result would have been delivered and raised the generation if it
    // were not dropped.
    spin(100ms);
    EXPECT_EQ(store->editorPreviewGeneration(), generation + 1);
    EXPECT_EQ(renderedParts(*store)[1], "Mono");
    EXPECT_EQ(renderedParts(*store)[2], "10000,0,10000,10000,0,0,0");
}

// Going back to the camera or taking a new photo voids a preview that has already finished: its
// result, waiting in the main thread's queue, shows neither on the camera screen nor over the next
// photo.
TEST_F(EditorStoreTest, FinishedPreviewOfALeftPhotoIsDropped) {
    const struct {
        const char* name;
        std::function<void(TessivoStore&)> leave;
    } cases[] = {
        {"resetToCamera", [](TessivoStore& s) { s.resetToCamera(); }},
        {"acceptPhoto", [](TessivoStore& s) { s.acceptPhoto(test::solidImage(400, 300, Qt::blue), false); }},
    };
    // Each case opens the editor again only if the previous case left it. The checks expect that
    // the queued result neither sets a preview image nor raises the generation.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (store->stage() != AppStage::editor) openEditor(test::gradientPhoto(1600, 1200));
        const int generation = store->editorPreviewGeneration();
        // Contrast rises relative to its current value, so every case really changes an input and
        // starts a new render.
        store->setAdjustment(PhotoAdjustmentKind::contrast, store->photoAdjustments().contrast + 0.1);
        store->requestEditorPreviewRender();
        StoreTestAccess::editorPreviewRenderScheduler(*store).waitForIdle();
        c.leave(*store);
        // The finished render's result is delivered now (with anything else already queued).
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(store->editorPreviewImage().isNull());
        EXPECT_EQ(store->editorPreviewGeneration(), generation);
    }
}

// The immediate request starts at once, at t≈0. The one made at t≈30 ms with 16 would start near
// 46 ms, but it is held until 80 ms after the last start; 78 ms is the bound checked. Contrast
// 1.25 then appears as 12500.
TEST_F(EditorStoreTest, DebouncedRequestsKeepEightyMillisecondsFromTheLastStart) {
    QElapsedTimer clock;
    clock.start();
    QList<qint64> starts;
    QObject::connect(store.get(), &TessivoStore::editorPreviewRenderStarted, [&] { starts << clock.elapsed(); });

    store->setAdjustment(PhotoAdjustmentKind::contrast, 1.2);
    store->requestEditorPreviewRender();
    EXPECT_EQ(starts.size(), 1) << "an immediate request does not wait";
    spin(30ms);
    store->setAdjustment(PhotoAdjustmentKind::contrast, 1.25);
    store->requestEditorPreviewRender(16);
    ASSERT_TRUE(waitUntil([&] { return starts.size() == 2; }));
    EXPECT_GE(starts[1] - starts[0], 78);
    ASSERT_TRUE(settle());
    EXPECT_EQ(renderedParts(*store)[2], "0,0,12500,10000,0,0,0");
}

// While the text tool is active, committing a caption starts no render, and field 10 still shows
// an empty caption. Selecting another tool starts one render at once, and that render draws the
// caption into the preview.
TEST_F(EditorStoreTest, TypingDoesNotRenderUntilTheTextToolIsLeft) {
    store->selectTool(EditorTool::text);
    ASSERT_TRUE(settle());
    const QImage before = store->editorPreviewImage();
    QSignalSpy started(store.get(), &TessivoStore::editorPreviewRenderStarted);
    store->beginCaptionEditing();
    store->commitCaptionText("Hello there");
    spin(60ms);
    EXPECT_EQ(started.count(), 0);
    EXPECT_EQ(renderedParts(*store)[10], "nubraText:");

    store->selectTool(EditorTool::entity);
    EXPECT_EQ(started.count(), 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(renderedParts(*store)[10], "nubraText:Hello there");
    EXPECT_NE(store->editorPreviewImage(), before) << "the caption is drawn into the preview";
}

// Starting from one default region, field 3 is empty under shape, sticker and stroke, which draw
// regions live. Under adjust, frame and entity the regions are rendered into the preview.
TEST_F(EditorStoreTest, LiveDrawnToolsLeaveRegionsOutOfThePreview) {
    EditorSnapshot s = store->makeSnapshot();
    s.colorRegions = {ColorRegion{}};
    store->restoreSnapshot(s);
    const struct {
        EditorTool tool;
        bool regionsInPreview;
    } cases[] = {{EditorTool::shape, false}, {EditorTool::adjust, true}, {EditorTool::sticker, false},
                 {EditorTool::frame, true},  {EditorTool::stroke, false}, {EditorTool::entity, true}};
    for (const auto& c : cases) {
        store->selectTool(c.tool);
        ASSERT_TRUE(settle());
        EXPECT_EQ(renderedParts(*store)[3].isEmpty(), !c.regionsInPreview) << rawValue(c.tool).toStdString();
    }
}

// A full preview caches the filtered source, and a caption-only change reuses it (same cacheKey).
// The request with 840 renders at most 840 px on the longer side, shown as previewMax 8400000, and
// leaves the cache alone. The next full request renders 1300 wide and rebuilds the filtered image
// for the new contrast.
TEST_F(EditorStoreTest, FullPreviewsReuseTheFilteredImageAndInteractiveOnesNever) {
    store->selectFilter(PhotoFilter::fade);
    ASSERT_TRUE(settle());
    const qint64 filtered = store->editorFilteredSourceImage().cacheKey();
    ASSERT_FALSE(store->editorFilteredSourceImage().isNull());

    store->commitCaptionText("Reuse");  // no filter change
    ASSERT_TRUE(settle());
    EXPECT_EQ(store->editorFilteredSourceImage().cacheKey(), filtered);

    store->setAdjustment(PhotoAdjustmentKind::contrast, 1.4);
    store->requestEditorPreviewRender(35, 840);
    ASSERT_TRUE(settle());
    EXPECT_EQ(std::max(store->editorPreviewImage().width(), store->editorPreviewImage().height()), 840);
    EXPECT_EQ(renderedParts(*store)[19], "previewMax:8400000");
    EXPECT_EQ(store->editorFilteredSourceImage().cacheKey(), filtered) << "an interactive render keeps the cached filtered image";

    store->requestEditorPreviewRender();
    ASSERT_TRUE(settle());
    EXPECT_EQ(store->editorPreviewImage().width(), 1300);
    EXPECT_NE(store->editorFilteredSourceImage().cacheKey(), filtered);
    EXPECT_EQ(StoreTestAccess::editorFilteredSourceSignature(*store),
              filteredSourceSignature(store->previewSourceImage(), PhotoFilter::fade, store->photoAdjustments()));
}

// Outline overlays are cached by mask, style and width. After solid and heart, going back to solid
// gets the solid overlay from the cache immediately, even before settling, and the cache holds two
// entries.
TEST_F(EditorStoreTest, RenderedOutlinesComeBackIntoTheOutlineCache) {
    EditorSnapshot s = store->makeSnapshot();
    s.subjectMask = discMask(400, 300, 200, 150, 80);
    store->restoreSnapshot(s);
    ASSERT_TRUE(settle());
    EXPECT_EQ(renderedParts(*store)[8], "colorRange:1");

    store->setStrokeStyle(EditorStrokeStyle::solid);
    ASSERT_TRUE(settle());
    ASSERT_FALSE(store->subjectStrokeOverlay().isNull());
    EXPECT_EQ(StoreTestAccess::subjectStrokeOverlayCacheSignature(*store),
              subjectStrokeOverlayKey(s.subjectMask, EditorStrokeStyle::solid, store->strokeWidth()));
    const qint64 solid = store->subjectStrokeOverlay().cacheKey();

    store->setStrokeStyle(EditorStrokeStyle::heart);
    ASSERT_TRUE(settle());
    EXPECT_NE(store->subjectStrokeOverlay().cacheKey(), solid);
    // Back to the earlier style: the outline comes from the cache, it is not drawn again.
    store->setStrokeStyle(EditorStrokeStyle::solid);
    EXPECT_EQ(store->cachedSubjectStrokeOverlay().cacheKey(), solid);
    ASSERT_TRUE(settle());
    EXPECT_EQ(store->cachedSubjectStrokeOverlay().cacheKey(), solid);
    EXPECT_EQ(StoreTestAccess::subjectStrokeOverlayImageCache(*store).count(), 2);
}

// While the base renders, the last outline is offered as a fallback. After cancelling, the base is
// null, yet a new request returns the cached base at once with the same cacheKey. When a region is
// selected, neither a base nor a fallback is given.
TEST_F(EditorStoreTest, StrokePreviewBaseIsRenderedOnceAndServedFromItsCache) {
    EditorSnapshot s = store->makeSnapshot();
    s.subjectMask = discMask(400, 300, 200, 150, 80);
    s.showStroke = true;
    store->restoreSnapshot(s);
    ASSERT_TRUE(settle());

    store->requestSubjectStrokePreviewBase();
    EXPECT_FALSE(store->subjectStrokePreviewFallbackOverlay().isNull()) << "the last outline stands in meanwhile";
    ASSERT_TRUE(waitUntil([&] { return !store->subjectStrokePreviewBaseImage().isNull(); }));
    const qint64 base = store->subjectStrokePreviewBaseImage().cacheKey();
    store->cancelSubjectStrokePreviewBase();
    EXPECT_TRUE(store->subjectStrokePreviewBaseImage().isNull());
    store->requestSubjectStrokePreviewBase();
    EXPECT_EQ(store->subjectStrokePreviewBaseImage().cacheKey(), base);

    // A selected region means the region outline is being edited: no base.
    ColorRegion region;
    s.colorRegions = {region};
    store->restoreSnapshot(s);
    store->selectRegion(region.id, false);
    store->requestSubjectStrokePreviewBase();
    EXPECT_TRUE(store->subjectStrokePreviewBaseImage().isNull());
    EXPECT_TRUE(store->subjectStrokePreviewFallbackOverlay().isNull());
}

// Two discs of radius 20 at x = 40 and x = 120 in a 160x120 mask. With both selected, both centres
// are white and the bounds run from 20/160 = 0.125 to 140/160 = 0.875. Field 5 then holds the
// signature of the combined mask.
TEST_F(EditorStoreTest, SubjectOutputIsTheUnionOfTheSelectedSubjects) {
    const DetectedSubject left = makeSubject(discMask(160, 120, 40, 60, 20));
    const DetectedSubject right = makeSubject(discMask(160, 120, 120, 60, 20));
    EditorSnapshot s = store->makeSnapshot();
    s.detectedSubjects = {left, right};
    store->restoreSnapshot(s);

    store->toggleSubject(left.id);
    store->toggleSubject(right.id);  // the first output is voided by the second
    // Waits for a mask and for no running output render, so the voided first output cannot replace
    // the union afterwards.
    ASSERT_TRUE(waitUntil([&] { return !store->subjectMask().isNull() && !StoreTestAccess::subjectOutputRenderRunning(*store); }));
    const QImage mask = store->subjectMask().convertToFormat(QImage::Format_Grayscale8);
    EXPECT_EQ(qGray(mask.pixel(40, 60)), 255);
    EXPECT_EQ(qGray(mask.pixel(120, 60)), 255);
    ASSERT_TRUE(store->selectedSubjectBounds());
    EXPECT_NEAR(store->selectedSubjectBounds()->left(), 20.0 / 160, 0.01);
    EXPECT_NEAR(store->selectedSubjectBounds()->right(), 140.0 / 160, 0.01);
    ASSERT_TRUE(settle());
    EXPECT_EQ(renderedParts(*store)[5], imageSignature(store->subjectMask()));

    // Clearing the selection drops the mask and bounds immediately, without waiting for a render.
    store->clearSubjectSelection();
    EXPECT_TRUE(store->subjectMask().isNull());
    EXPECT_FALSE(store->selectedSubjectBounds());
}

// The history is built with a push, a caption commit and an undo. After the warning, the history,
// preview, filtered image, outline caches and recognition image are all gone, while regions,
// stickers, subjects, mask, caption "kept" and the editor stage remain.
TEST_F(EditorStoreTest, MemoryWarningDropsCachesAndHistoryButKeepsTheDocument) {
    EditorSnapshot s = store->makeSnapshot();
    s.colorRegions = {ColorRegion{}};
    s.stickers = {PhotoSticker{}};
    s.detectedSubjects = {makeSubject(discMask(160, 120, 80, 60, 30))};
    s.selectedSubjectIDs = {s.detectedSubjects.first().id};
    s.subjectMask = s.detectedSubjects.first().mask;
    s.caption.content = "kept";
    s.showStroke = true;
    store->restoreSnapshot(s);
    store->pushSnapshot();
    // The commit followed by the undo leaves at least one undo or redo step, so there is history
    // for the warning to drop.
    store->commitCaptionText("kept too");
    store->undo();
    ASSERT_TRUE(settle());
    ASSERT_TRUE(store->canUndo() || store->canRedo());
    ASSERT_GT(StoreTestAccess::subjectStrokeOverlayImageCache(*store).count(), 0);

    store->handleMemoryWarning();
    EXPECT_FALSE(store->canUndo());
    EXPECT_FALSE(store->canRedo());
    EXPECT_TRUE(store->editorPreviewImage().isNull());
    EXPECT_TRUE(store->editorFilteredSourceImage().isNull());
    EXPECT_FALSE(StoreTestAccess::renderedEditorPreviewSignature(*store));
    EXPECT_TRUE(store->subjectStrokeOverlay().isNull());
    EXPECT_EQ(StoreTestAccess::subjectStrokeOverlayImageCache(*store).count(), 0);
    EXPECT_TRUE(StoreTestAccess::cachedEntityRecognitionImage(*store).isNull());

    EXPECT_EQ(store->colorRegions().size(), 1);
    EXPECT_EQ(store->stickers().size(), 1);
    EXPECT_EQ(store->detectedSubjects().size(), 1);
    EXPECT_FALSE(store->subjectMask().isNull());
    EXPECT_EQ(store->textOverlay().content, "kept");
    EXPECT_EQ(store->stage(), AppStage::editor);

    // Nothing renders by itself; the next request does.
    spin(50ms);
    EXPECT_TRUE(store->editorPreviewImage().isNull());
    store->requestEditorPreviewRender();
    EXPECT_TRUE(settle());
}
