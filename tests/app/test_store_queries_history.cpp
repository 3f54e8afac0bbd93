// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the store's derived queries and its undo history: selection queries, undo and redo round
// trips, what snapshots record, memory warnings, and the keyed image cache.
#include "store_fixture.h"
#include "test_support.h"

using namespace tessivo;
using tessivo::test::discMask;

// Colour-keep content is present with either a subject mask or any region. restoreSnapshot
// replaces the whole document, so withRegion counts even though it has no mask.
TEST_F(StoreTest, ColorKeepAndNubraQueries) {
    EXPECT_FALSE(store->hasColorKeepContent());
    EditorSnapshot withMask;
    withMask.subjectMask = discMask(40, 40, 20, 20, 10);
    store->restoreSnapshot(withMask);
    EXPECT_TRUE(store->hasColorKeepContent());
    EditorSnapshot withRegion;
    withRegion.colorRegions = {ColorRegion{}};
    store->restoreSnapshot(withRegion);
    EXPECT_TRUE(store->hasColorKeepContent());

    EditorSnapshot styled = withMask;
    styled.nubraStyle = NubraStyle::style1;
    store->restoreSnapshot(styled);
    // The style alone is not enough: turning the nubra-enabled flag off makes the query false even
    // while the style stays style1.
    EXPECT_TRUE(store->isNubraStyleActive());
    StoreTestAccess::setNubraEnabled(*store, false);
    EXPECT_FALSE(store->isNubraStyleActive());
}

TEST_F(StoreTest, FirstSelectedRegionFollowsListOrder) {
    ColorRegion a, b, c;
    EditorSnapshot s;
    s.colorRegions = {a, b, c};
    store->restoreSnapshot(s);
    // The result follows colorRegions order, not selection order. c is selected first, but b comes
    // earlier in the list and is returned.
    StoreTestAccess::setSelectedRegionIDs(*store, {c.id, b.id});
    ASSERT_TRUE(store->firstSelectedRegion());
    EXPECT_EQ(store->firstSelectedRegion()->id, b.id);
    StoreTestAccess::setSelectedRegionIDs(*store, {});
    EXPECT_FALSE(store->firstSelectedRegion());
}

TEST_F(StoreTest, UndoRedoRoundTripClearsSelections) {
    ColorRegion region;
    region.shape = SelectiveShape::shape7;
    PhotoSticker sticker;
    EditorSnapshot before;
    before.colorRegions = {region};
    before.stickers = {sticker};
    before.subjectMask = discMask(100, 50, 25, 25, 10);
    store->restoreSnapshot(before);
    // The push records "before" on the undo stack. The following restore of "after" is not pushed,
    // so undo returns to "before".
    store->pushSnapshot();
    EditorSnapshot after = before;
    after.colorRegions.clear();
    after.photoAdjustments.contrast = 1.4;
    after.subjectMask = QImage();
    store->restoreSnapshot(after);
    StoreTestAccess::setSelectedRegionIDs(*store, {region.id});
    StoreTestAccess::setSelectedStickerID(*store, sticker.id);

    // Undo brings back the region, its shape and the mask, and clears both selections. Bounds come
    // from the mask: the disc at x 25 with radius 10 in a width of 100 gives x of about 0.15 and
    // width of about 0.2, with slack for edge pixels. The outline is not restored.
    store->undo();
    EXPECT_EQ(store->colorRegions().size(), 1);
    EXPECT_EQ(store->selectedShape(), SelectiveShape::shape7);
    EXPECT_TRUE(store->selectedRegionIDs().isEmpty());
    EXPECT_FALSE(store->selectedStickerID());
    ASSERT_TRUE(store->selectedSubjectBounds());
    EXPECT_NEAR(store->selectedSubjectBounds()->x(), 0.15, 0.011);
    EXPECT_NEAR(store->selectedSubjectBounds()->width(), 0.2, 0.021);
    EXPECT_TRUE(store->subjectStrokeOverlay().isNull());
    EXPECT_TRUE(store->canRedo());

    // This selection is set only to show that redo clears it as well.
    StoreTestAccess::setSelectedRegionIDs(*store, {region.id});
    store->redo();
    EXPECT_TRUE(store->colorRegions().isEmpty());
    EXPECT_DOUBLE_EQ(store->photoAdjustments().contrast, 1.4);
    EXPECT_TRUE(store->selectedRegionIDs().isEmpty());
    // "after" has a null mask, so redo leaves no subject bounds.
    EXPECT_FALSE(store->selectedSubjectBounds());
}

TEST_F(StoreTest, SnapshotsNeverRecordTheOutline) {
    EditorSnapshot s;
    s.subjectMask = discMask(10, 10, 5, 5, 3);
    store->restoreSnapshot(s);
    // A snapshot never carries the outline. The mask keeps its cache key, so the snapshot shares
    // the bitmap rather than copying it.
    EXPECT_TRUE(store->makeSnapshot().subjectStrokeOverlay.isNull());
    EXPECT_EQ(store->makeSnapshot().subjectMask.cacheKey(), s.subjectMask.cacheKey());  // shared, not copied
}

TEST_F(StoreTest, RestoreClearsCaptionFlags) {
    // The caption flags are set directly, and any restore resets them.
    store->nubraTextMoveHasPushedSnapshot = true;
    store->nubraTextColorHasPushedSnapshot = true;
    store->restoreSnapshot(EditorSnapshot{});
    EXPECT_FALSE(store->nubraTextMoveHasPushedSnapshot);
    EXPECT_FALSE(store->nubraTextColorHasPushedSnapshot);
}

TEST_F(StoreTest, MemoryWarningEmptiesStacksButKeepsTheDocument) {
    EditorSnapshot s;
    s.colorRegions = {ColorRegion{}};
    s.stickers = {PhotoSticker{}};
    s.caption.content = "kept";
    store->restoreSnapshot(s);
    // Two pushes followed by one undo leave entries on both the undo and redo stacks.
    store->pushSnapshot();
    store->pushSnapshot();
    store->undo();
    ASSERT_TRUE(store->canUndo());
    ASSERT_TRUE(store->canRedo());
    // A memory warning empties both stacks and drops the preview image, but regions, stickers and
    // the caption survive.
    store->handleMemoryWarning();
    EXPECT_FALSE(store->canUndo());
    EXPECT_FALSE(store->canRedo());
    EXPECT_EQ(store->colorRegions().size(), 1);
    EXPECT_EQ(store->stickers().size(), 1);
    EXPECT_EQ(store->textOverlay().content, "kept");
    EXPECT_TRUE(store->editorPreviewImage().isNull());
}

TEST_F(StoreTest, EntityGuideIsWrittenOnce) {
    // makeStore builds a new store from the same preferences, so the completed guide is read back
    // from storage rather than from the old store.
    store->completeEntityGuide();
    EXPECT_TRUE(store->hasCompletedEntityGuide());
    EXPECT_TRUE(preferences->boolValue(Preferences::entityGuideCompletedKey));
    makeStore();
    EXPECT_TRUE(store->hasCompletedEntityGuide());
}

TEST(KeyedImageCache, EvictsOldestBeyondLimit) {
    // With a limit of 2, reinserting "a" refreshes its place and its image. Inserting "c" then
    // evicts "b", the least recently inserted entry.
    KeyedImageCache cache(2);
    cache.insert("a", QImage(1, 1, QImage::Format_RGB32));
    cache.insert("b", QImage(2, 2, QImage::Format_RGB32));
    cache.insert("a", QImage(3, 3, QImage::Format_RGB32));  // refreshes a
    cache.insert("c", QImage(4, 4, QImage::Format_RGB32));
    EXPECT_TRUE(cache.value("b").isNull());
    EXPECT_EQ(cache.value("a").width(), 3);
    EXPECT_EQ(cache.value("c").width(), 4);
    EXPECT_EQ(cache.count(), 2);
}
