// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the print in the store: a new photo's print is centred; new stickers, regions and the
// caption land on the part of the photo the window shows, whatever the photo's shape; moving the
// photo in its window is one undo step per gesture and never touches a document from before prints.
#include "store_fixture.h"

#include "print_fixtures.h"

namespace tessivo {
namespace {

class PrintPlacementTest : public EditorStoreTest {
protected:
    void SetUp() override { StoreTest::SetUp(); }
    void open(int width, int height) { openEditor(test::markerPhoto(width, height)); }
    static bool inside(const QRectF& visible, QPointF p) { return visible.adjusted(-1e-9, -1e-9, 1e-9, 1e-9).contains(p); }
};

TEST_F(PrintPlacementTest, NewObjectsLandOnTheVisiblePartForEveryShape) {
    for (const auto& shape : test::photoShapes) {
        if (std::min(shape.width, shape.height) < 100) continue;
        SCOPED_TRACE(shape.name);
        open(shape.width, shape.height);
        ASSERT_EQ(store->printOffset(), QPointF(0.5, 0.5));
        const QRectF visible = store->visiblePhotoRect();
        for (int i = 0; i < 6; ++i) store->addSticker(StickerKind::builtIn("sticker_1"));
        for (const PhotoSticker& sticker : store->stickers()) {
            EXPECT_TRUE(inside(visible, sticker.center)) << sticker.center.x() << "," << sticker.center.y();
            // Its width is a share of the visible width: the handles stay on the paper.
            EXPECT_LE(sticker.scale, 0.24 * visible.width() + 1e-9);
        }
        store->selectTool(EditorTool::shape);
        store->addColorRegionOfShape(SelectiveShape::shape2);
        const ColorRegion region = store->colorRegions().last();
        EXPECT_TRUE(inside(visible, QRectF(region.center - QPointF(region.size.width(), region.size.height()) / 2, region.size).center()));
        EXPECT_LE(region.size.width(), visible.width());
        store->selectTool(EditorTool::text);
        store->beginCaptionEditing();
        ASSERT_TRUE(store->textOverlay().position || (visible.width() == 1 && visible.height() == 1));
        EXPECT_TRUE(inside(visible, store->textOverlay().position.value_or(QPointF(0.5, 0.5))));
        store->commitCaptionText(QStringLiteral("Hello"));
    }
}

TEST_F(PrintPlacementTest, StickersFollowThePartTheUserKept) {
    // A panorama moved to its left end: the first sticker lands in the left part.
    open(2400, 600);
    store->movePhotoInWindow(0, 0.5);
    store->endPhotoMove();
    const QRectF visible = store->visiblePhotoRect();
    EXPECT_NEAR(visible.x(), 0, 1e-9);
    EXPECT_NEAR(visible.width(), 4.0 / 9, 1e-9);
    store->addSticker(StickerKind::builtIn("sticker_1"));
    EXPECT_NEAR(store->stickers().first().center.x(), 0.28 * 4.0 / 9, 1e-9);
    EXPECT_NEAR(store->stickers().first().center.y(), 0.18, 1e-9);
}

TEST_F(PrintPlacementTest, MovingThePhotoIsOneUndoStepPerGestureAndClamped) {
    open(2400, 600);
    const int before = undoDepth();
    QSignalSpy layout(store.get(), &TessivoStore::printLayoutChanged);
    for (double x : {0.4, 0.2, -0.5}) store->movePhotoInWindow(x, 0.5);
    store->endPhotoMove();
    EXPECT_EQ(undoDepth(), before + 1);
    EXPECT_EQ(store->printOffset(), QPointF(0, 0.5));
    EXPECT_GE(layout.count(), 3);
    EXPECT_NEAR(store->printLayoutView().value("crop").toRectF().x(), 0, 1e-9);
    store->movePhotoInWindow(1, 0.5);
    store->endPhotoMove();
    EXPECT_EQ(undoDepth(), before + 2);
    store->undo();
    EXPECT_EQ(store->printOffset(), QPointF(0, 0.5));
    store->undo();
    EXPECT_EQ(store->printOffset(), QPointF(0.5, 0.5));
    // A new photo starts centred again.
    open(1600, 900);
    EXPECT_EQ(store->printOffset(), QPointF(0.5, 0.5));
    EXPECT_TRUE(store->printLayoutView().value("landscape").toBool());
    EXPECT_FALSE(store->printLayoutView().value("movableX").toBool());
}

TEST_F(PrintPlacementTest, DocumentFromBeforePrintsKeepsItsPaperAndIgnoresMoves) {
    open(1600, 900);
    StoreTestAccess::setPrintOffset(*store, std::nullopt);
    const QVariantMap layout = store->printLayoutView();
    EXPECT_FALSE(layout.value("landscape").toBool());
    EXPECT_EQ(layout.value("paperWidth").toDouble(), 337);
    EXPECT_EQ(layout.value("paperHeight").toDouble(), 499);
    const int before = undoDepth();
    store->movePhotoInWindow(0, 0);
    EXPECT_EQ(undoDepth(), before);
    EXPECT_FALSE(store->printOffset());
}

}  // namespace
}  // namespace tessivo
