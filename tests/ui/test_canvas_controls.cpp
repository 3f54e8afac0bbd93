// SPDX-License-Identifier: GPL-3.0-or-later
// Stickers, colour regions and the caption moved, pinched and turned on the canvas with real
// mouse, touch and wheel events: clamps, one undo step per gesture, nothing recorded for a gesture
// that changes nothing, and commits dropped after an undo during the gesture.
#include "canvas_fixture.h"
#include "ui/canvas/canvas_controller.h"

#include <QPointingDevice>
#include <QWheelEvent>
#include <QtMath>
#include <numbers>

using namespace tessivo;
using namespace tessivo::test;

namespace {

// Adds helpers on top of CanvasTest: placing a sticker, finding stickers and regions by id,
// reaching the canvas layer's controller, and sending pinches and wheel steps as real window
// events.
class CanvasControlsTest : public CanvasTest {
protected:
    // A user sticker with a 200 × 200 image (drawn 154.56 points wide on this canvas) placed at
    // `center` (the image's centre unless told), turned by `rotation`, unselected.
    QUuid addCentredSticker(double rotation = 0, QPointF center = {0.5, 0.5}) {
        UserStickerAsset asset;
        asset.id = QUuid::createUuid();
        asset.imageFileName = "a.png";
        asset.thumbnailFileName = "a-thumb.png";
        // The new sticker is the last in the list. A copy of it gets the wanted centre and
        // rotation and is written back by a gesture commit that carries that gesture's generation.
        const QUuid id = store->addSticker(StickerKind::user(asset), solidImage(200, 200, Qt::red));
        PhotoSticker placed = store->stickers().last();
        placed.center = center;
        placed.rotation = rotation;
        const auto gesture = store->beginStickerGesture(id);
        store->commitStickerEdit(placed, gesture.generation);
        // Clears the selection so that every test starts with the sticker unselected; tests that
        // need it selected call selectSticker themselves.
        store->clearCanvasSelection();
        return id;
    }
    PhotoSticker sticker(const QUuid& id) const {
        for (const auto& s : store->stickers())
            if (s.id == id) return s;
        // An unknown id gives a default-constructed sticker, so a check on it fails instead of
        // reading past the list.
        return {};
    }
    ColorRegion region(const QUuid& id) const {
        for (const auto& r : store->colorRegions())
            if (r.id == id) return r;
        return {};
    }
    // Reads the controller from the layer's controller property; a layer without that property
    // yields null.
    CanvasController* controller() const { return layer->property("controller").value<CanvasController*>(); }

    // Two fingers, symmetric about `center`, from `startHalf` to `endHalf` apart on the x axis
    // (window pixels), moving 2 pixels per event as fingers report.
    void pinch(QPoint center, int startHalf, int endHalf) {
        QTest::touchEvent(window.get(), touch)
            .press(0, center - QPoint(startHalf, 0), window.get())
            .press(1, center + QPoint(startHalf, 0), window.get());
        // For example, 60 to 6 takes 27 moves of 2 pixels. The max keeps at least one move when
        // the start and the end are less than 2 pixels apart.
        const int steps = std::max(1, std::abs(endHalf - startHalf) / 2);
        for (int i = 1; i <= steps; ++i) {
            // Integer arithmetic reaches exactly endHalf at i == steps, so the last move and the
            // release are at the same place.
            const int half = startHalf + (endHalf - startHalf) * i / steps;
            QTest::touchEvent(window.get(), touch)
                .move(0, center - QPoint(half, 0), window.get())
                .move(1, center + QPoint(half, 0), window.get());
        }
        QTest::touchEvent(window.get(), touch)
            .release(0, center - QPoint(endHalf, 0), window.get())
            .release(1, center + QPoint(endHalf, 0), window.get());
        // Runs the pending events so the release's effects reach the store before the test reads
        // it.
        QCoreApplication::processEvents();
    }

    void wheel(QPointF layerPoint, int angleDelta, Qt::KeyboardModifiers modifiers) {
        const QPointF p = at(layerPoint);
        // The delta is vertical, and 120 is one standard wheel notch, so a delta of 1 is 1/120 of
        // a notch.
        QWheelEvent event(p, window->mapToGlobal(p), QPoint(), QPoint(0, angleDelta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window.get(), &event);
    }

    // One touch device per test, deleted with the fixture (Qt leaves its deletion to the test).
    const std::unique_ptr<QPointingDevice> touchDevice{QTest::createTouchDevice()};
    // Declared after touchDevice so that it is initialised from a device that already exists;
    // touchDevice keeps ownership.
    QPointingDevice* const touch = touchDevice.get();
};

// ---- Stickers -------------------------------------------------------------------------------------------

TEST_F(CanvasControlsTest, StickerDraggedPastTheEdgeStopsAtTheClampWithOneUndoStep) {
    const QUuid id = addCentredSticker();
    store->selectTool(EditorTool::sticker);
    load();
    const int depth = undoDepth();
    const QPointF start = layerPointOf({0.5, 0.5});
    QList<QPointF> path;
    // Ten moves of 45 right and 30 up run far past the canvas, so both axes end at the clamp.
    for (int i = 0; i <= 10; ++i) path << start + QPointF(45 * i, -30 * i);
    QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, at(path.first()));
    for (qsizetype i = 1; i < path.size(); ++i) QTest::mouseMove(window.get(), at(path[i]));
    // While the finger moves, only the draft changes: the store is written once at the end.
    EXPECT_EQ(sticker(id).center, QPointF(0.5, 0.5));
    EXPECT_TRUE(controller()->isEditingGesture());
    QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, at(path.last()));
    EXPECT_NEAR(sticker(id).center.x(), 0.96, 1e-12);
    EXPECT_NEAR(sticker(id).center.y(), 0.04, 1e-12);
    // The whole drag is a single undo step, and undoing it puts the sticker back at the middle.
    EXPECT_EQ(undoDepth(), depth + 1);
    EXPECT_EQ(store->selectedStickerID(), id);
    store->undo();
    EXPECT_EQ(sticker(id).center, QPointF(0.5, 0.5));
}

TEST_F(CanvasControlsTest, StickerDragOfFourTenthsOfAPointIsATap) {
    const QUuid id = addCentredSticker(0, {0.4, 0.2});
    store->selectTool(EditorTool::sticker);
    load(5);  // 5 window pixels per point: a 2-pixel drag is 0.4 points
    const int depth = undoDepth();
    const QPoint start = at(layerPointOf({0.4, 0.2}));
    QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(window.get(), start + QPoint(1, 1));
    QTest::mouseMove(window.get(), start + QPoint(2, 2));
    QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, start + QPoint(2, 2));
    EXPECT_EQ(sticker(id).center, QPointF(0.4, 0.2));
    // A movement this small commits nothing and adds no undo step, yet the press still selects the
    // sticker.
    EXPECT_EQ(undoDepth(), depth);
    EXPECT_EQ(store->selectedStickerID(), id);  // treated as a tap: selected
}

TEST_F(CanvasControlsTest, StickerPinchedTo005IsStoredAt006) {
    const QUuid id = addCentredSticker();
    store->selectTool(EditorTool::sticker);
    load();
    const int depth = undoDepth();
    // The pinch's magnification counts from where it was recognised (a few points in): 6/60 of
    // that is far below 0.05/0.24.
    pinch(at(layerPointOf({0.5, 0.5})), 60, 6);
    // 0.24 × 6/60 would be about 0.024, so the stored scale stops at stickerScaleMinimum. The
    // pinch still counts as one step.
    EXPECT_DOUBLE_EQ(sticker(id).scale, CanvasController::stickerScaleMinimum);
    EXPECT_EQ(undoDepth(), depth + 1);
}

TEST_F(CanvasControlsTest, StickerScaleChangeOf00003CommitsNothing) {
    const QUuid id = addCentredSticker();
    store->selectTool(EditorTool::sticker);
    load();
    const int depth = undoDepth();
    // One unit of a trackpad pinch's wheel steps: × 1.05^(1/120), 0.24 → 0.2401. (A touch pinch counts its
    // magnification from where it is recognised, which events cannot place exactly.)
    wheel(layerPointOf({0.5, 0.5}), 1, Qt::ControlModifier);
    // Waiting past wheelGestureEndMs lets the wheel gesture end by itself. The 150 ms margin
    // allows for timer delay.
    test::spin(std::chrono::milliseconds(CanvasController::wheelGestureEndMs + 150));
    // A change of about 0.0001 is dropped: the scale stays exactly 0.24, with no undo step and no
    // gesture left open.
    EXPECT_DOUBLE_EQ(sticker(id).scale, 0.24);
    EXPECT_EQ(undoDepth(), depth);
    EXPECT_FALSE(controller()->isEditingGesture());
}

TEST_F(CanvasControlsTest, QuarterTurnOfTheRotationHandleTurnsTheStickerBy90Degrees) {
    for (const double before : {0.0, -std::numbers::pi / 10, 2.5}) {
        // Runs the fixture's set-up and tear-down by hand so that each starting angle (none, a
        // negative one, one past 90°) gets a fresh store and window inside one test.
        SetUp();
        const QUuid id = addCentredSticker(before);
        store->selectTool(EditorTool::sticker);
        store->selectSticker(id);
        load();
        const int depth = undoDepth();
        // The handle sits 18 points out from the box's lower right corner, turned with the sticker.
        const double half = 154.56 / 2 + 18;
        const QPointF c = layerPointOf({0.5, 0.5});
        const double r = std::hypot(half, half);
        // The start is 45° plus the sticker's rotation, so the path begins on the handle at any
        // turn. The y axis grows downward, so a rising angle turns clockwise on screen; the 18
        // moves sweep a quarter turn.
        const double a0 = std::atan2(half, half) + before;
        QList<QPointF> path;
        for (int i = 0; i <= 18; ++i) {
            const double a = a0 + (std::numbers::pi / 2) * i / 18;
            path << c + QPointF(r * std::cos(a), r * std::sin(a));
        }
        mouseStroke(path);
        EXPECT_NEAR(sticker(id).rotation, before + std::numbers::pi / 2, 0.02) << before;
        // The turn is about the sticker's centre, so the centre does not move.
        EXPECT_EQ(sticker(id).center, QPointF(0.5, 0.5)) << before;
        EXPECT_EQ(undoDepth(), depth + 1) << before;
        TearDown();
    }
}

TEST_F(CanvasControlsTest, UndoDuringAStickerGestureDropsItsCommit) {
    const QUuid id = addCentredSticker();  // the placement is the step the undo takes back
    store->selectTool(EditorTool::sticker);
    load();
    const QPointF start = layerPointOf({0.5, 0.5});
    QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, at(start));
    for (int i = 1; i <= 5; ++i) QTest::mouseMove(window.get(), at(start + QPointF(10 * i, 0)));
    // The undo takes back the placement while the mouse is still down. The later moves and the
    // release must not write the draft over the undone state.
    store->undo();
    const PhotoSticker restored = sticker(id);
    const int depth = undoDepth();
    for (int i = 6; i <= 10; ++i) QTest::mouseMove(window.get(), at(start + QPointF(10 * i, 0)));
    QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, at(start + QPointF(100, 0)));
    EXPECT_EQ(sticker(id).center, restored.center);
    EXPECT_EQ(undoDepth(), depth);
    // No new step is pushed and redo is still available, so the undone placement can be redone.
    EXPECT_TRUE(store->canRedo());
}

TEST_F(CanvasControlsTest, DeleteHandleAndBackgroundTap) {
    const QUuid first = addCentredSticker();
    store->selectTool(EditorTool::sticker);
    store->selectSticker(first);
    load();
    // A tap on the photo away from the sticker clears the selection.
    QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, at({20, 460}));
    EXPECT_FALSE(store->selectedStickerID());
    store->selectSticker(first);
    QCoreApplication::processEvents();
    const int depth = undoDepth();
    const double half = 154.56 / 2 + 18;
    // The delete handle is at the upper left corner, 95.28 points left of and above the centre of
    // an unturned sticker. One click removes the sticker as one undo step.
    QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, at(layerPointOf({0.5, 0.5}) - QPointF(half, half)));
    EXPECT_TRUE(store->stickers().isEmpty());
    EXPECT_EQ(undoDepth(), depth + 1);
}

TEST_F(CanvasControlsTest, CtrlWheelScalesAndShiftWheelTurnsAsOneGestureEach) {
    const QUuid id = addCentredSticker();
    store->selectTool(EditorTool::sticker);
    load();
    const int depth = undoDepth();
    const QPointF c = layerPointOf({0.5, 0.5});
    for (int i = 0; i < 4; ++i) wheel(c, 120, Qt::ControlModifier);
    // The notches stay a draft until the wheel gesture times out, so right after them the store
    // still holds 0.24.
    EXPECT_DOUBLE_EQ(sticker(id).scale, 0.24);  // still a draft
    ASSERT_TRUE(waitUntil([&] { return sticker(id).scale > 0.24; }));
    // Four notches magnify by 5 % each: small enough steps to aim at a size.
    EXPECT_NEAR(sticker(id).scale, 0.24 * std::pow(CanvasController::wheelNotchMagnification, 4), 1e-9);
    // 1.05⁴ ≈ 1.2155, and 0.24 × 1.2155 ≈ 0.2917.
    EXPECT_NEAR(sticker(id).scale, 0.2917, 1e-4);
    EXPECT_EQ(undoDepth(), depth + 1);
    // Six notches of 15° make 90°, which is π/2. The Shift gesture is a second undo step, separate
    // from the scaling.
    for (int i = 0; i < 6; ++i) wheel(c, 120, Qt::ShiftModifier);  // 15° per notch
    ASSERT_TRUE(waitUntil([&] { return sticker(id).rotation != 0; }));
    EXPECT_NEAR(sticker(id).rotation, std::numbers::pi / 2, 1e-9);
    EXPECT_EQ(undoDepth(), depth + 2);
}

TEST_F(CanvasControlsTest, GesturesOnACanvasBelowOnePointAreIgnored) {
    const QUuid stickerId = addCentredSticker();
    const QUuid regionId = addRegion(SelectiveShape::shape1);
    const ColorRegion regionBefore = region(regionId);
    store->selectTool(EditorTool::sticker);
    // The canvas here is half a point high, below one point, so the controller must refuse every
    // gesture.
    load(1, QSizeF(644, 0.5), QSizeF(161.5, 0));
    const int depth = undoDepth();
    // A drag over where the sticker would be: the translation divided by a 0.5-point side would
    // write an enormous or infinite centre into the document.
    CanvasController* c = controller();
    const QString sid = stickerId.toString(QUuid::WithoutBraces), rid = regionId.toString(QUuid::WithoutBraces);
    // Drives the controller's methods directly as well as with the mouse, so that both ways in are
    // checked against the tiny canvas.
    c->moveSticker(sid, 40, 40);
    c->resizeSticker(sid, 2);
    c->endStickerGesture(sid);
    c->moveRegion(rid, 40, 40);
    c->endRegionGesture(rid);
    // A zero-sized canvas must also leave the mouse stroke below without effect.
    root->setProperty("canvasSize", QSizeF(0, 0));
    mouseStroke({{160, 1}, {200, 1}, {240, 1}});
    EXPECT_EQ(sticker(stickerId).center, QPointF(0.5, 0.5));
    EXPECT_DOUBLE_EQ(sticker(stickerId).scale, 0.24);
    EXPECT_EQ(region(regionId), regionBefore);
    EXPECT_EQ(undoDepth(), depth);
    // Nothing moved or scaled, no undo step was added, and the controller reports itself unusable.
    EXPECT_FALSE(c->isUsable());
}

TEST_F(CanvasControlsTest, StickersOnlyReactWithTheStickerTool) {
    const QUuid id = addCentredSticker();
    store->selectTool(EditorTool::frame);
    load();
    const QPointF start = layerPointOf({0.5, 0.5});
    mouseStroke({start, start + QPointF(40, 0), start + QPointF(80, 0)});
    // With the frame tool active the same drag leaves the sticker where it was.
    EXPECT_EQ(sticker(id).center, QPointF(0.5, 0.5));
}

// ---- Regions -------------------------------------------------------------------------------------------------

TEST_F(CanvasControlsTest, RegionAddedFromAShapeIsMovedAndClampedAtTheEdge) {
    const QUuid id = addRegion(SelectiveShape::shape3);
    // Adding a region from a shape also switches the editor to the shape tool.
    EXPECT_EQ(store->editorTool(), EditorTool::shape);
    EXPECT_EQ(region(id).shape, SelectiveShape::shape3);
    load();
    const int depth = undoDepth();
    const QPointF start = layerPointOf(region(id).center);
    QList<QPointF> path;
    // 600 left and 400 down take the centre to the 0.04 and 0.96 clamps. The 0.4 × 0.4 size is
    // kept.
    for (int i = 0; i <= 10; ++i) path << start + QPointF(-60 * i, 40 * i);
    mouseStroke(path);
    EXPECT_NEAR(region(id).center.x(), 0.04, 1e-12);
    EXPECT_NEAR(region(id).center.y(), 0.96, 1e-12);
    EXPECT_EQ(region(id).size, QSizeF(0.4, 0.4));
    EXPECT_EQ(undoDepth(), depth + 1);
}

// A drag along one axis only moves the object: the other axis' distance stays zero throughout.
struct OneAxisDrag {
    // Names the parameter set in failure output and in test names.
    const char* name;
    bool sticker;
    QPointF step;  // layer points per move
};
// Lets GoogleTest print a parameter by its name in failure messages.
void PrintTo(const OneAxisDrag& c, std::ostream* os) { *os << c.name; }

class OneAxisDragTest : public CanvasControlsTest, public ::testing::WithParamInterface<OneAxisDrag> {};

TEST_P(OneAxisDragTest, Moves) {
    const OneAxisDrag& c = GetParam();
    const QUuid id = c.sticker ? addCentredSticker() : addRegion(SelectiveShape::shape3);
    if (c.sticker) store->selectTool(EditorTool::sticker);
    load();
    const QPointF before = c.sticker ? sticker(id).center : region(id).center;
    const int depth = undoDepth();
    QList<QPointF> path;
    for (int i = 0; i <= 5; ++i) path << layerPointOf(before) + c.step * i;
    mouseStroke(path);
    const QPointF moved = (c.sticker ? sticker(id).center : region(id).center) - before;
    // The dragged axis must move by more than 0.01, and the other axis by less than 1e-12, so no
    // rounding leaks into it.
    EXPECT_GT(std::abs(c.step.x() != 0 ? moved.x() : moved.y()), 0.01) << "moved along the dragged axis";
    EXPECT_NEAR(c.step.x() != 0 ? moved.y() : moved.x(), 0.0, 1e-12) << "the other axis stays";
    EXPECT_EQ(undoDepth(), depth + 1);
}

// The fourth argument makes each parameter's name the suffix of its test name.
INSTANTIATE_TEST_SUITE_P(CanvasControls, OneAxisDragTest,
                         ::testing::Values(OneAxisDrag{"StickerRight", true, {12, 0}}, OneAxisDrag{"StickerDown", true, {0, 12}},
                                           OneAxisDrag{"RegionLeft", false, {-12, 0}}, OneAxisDrag{"RegionUp", false, {0, -12}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CanvasControlsTest, HandlesOfARegionPastTheLeftEdgeMoveToTheRightAndStillWork) {
    const QUuid id = addRegion(SelectiveShape::shape2);  // its box starts left of the window
    load();
    // The box crosses the left edge, so the remove corner (1, -1) is upper right and the rotate
    // corner (1, 1) is lower right, with y pointing down.
    const CanvasObjectModel::Row row = controller()->regions()->rows().first();
    EXPECT_EQ(row.removeCorner, QPoint(1, -1));
    EXPECT_EQ(row.rotateCorner, QPoint(1, 1));
    const int depth = undoDepth();
    // The remove handle sits 18 points beyond the upper right corner of the box.
    const QPointF handle = row.center + QPointF(row.size.width() / 2 + 18, -row.size.height() / 2 - 18);
    QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, at(handle));
    EXPECT_FALSE(store->colorRegions().contains(region(id)));
    EXPECT_TRUE(store->colorRegions().isEmpty());
    EXPECT_EQ(undoDepth(), depth + 1);
}

TEST_F(CanvasControlsTest, RegionPinchStopsAtTheSizeLimitsPerAxis) {
    const QUuid id = addRegion(SelectiveShape::shape1);
    load();
    const QPoint c = at(layerPointOf(region(id).center));
    const int depth = undoDepth();
    pinch(c, 20, 120);  // at least × 3 once recognised: 0.4 → 0.9 on both axes
    EXPECT_NEAR(region(id).size.width(), 0.9, 1e-12);
    EXPECT_NEAR(region(id).size.height(), 0.9, 1e-12);
    pinch(c, 120, 4);  // ÷ 20 or more: 0.08 at the least
    EXPECT_NEAR(region(id).size.width(), 0.08, 1e-12);
    EXPECT_NEAR(region(id).size.height(), 0.08, 1e-12);
    // The region is capped at 0.9 and floored at 0.08 on each axis separately; each pinch is its
    // own undo step.
    EXPECT_EQ(undoDepth(), depth + 2);
}

TEST_F(CanvasControlsTest, UndoDuringARegionGestureDropsItsCommit) {
    const QUuid first = addRegion(SelectiveShape::shape1);
    // Choosing a frame pushes an undo step, so the undo during the drag takes the frame back, not
    // the region's placement.
    store->selectFrame(PhotoFrameStyle::frame1);  // the step the undo takes back
    load();
    const QPointF start = layerPointOf(region(first).center);
    QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, at(start));
    for (int i = 1; i <= 4; ++i) QTest::mouseMove(window.get(), at(start + QPointF(0, -8 * i)));
    store->undo();
    const ColorRegion restored = region(first);
    const int depth = undoDepth();
    for (int i = 5; i <= 8; ++i) QTest::mouseMove(window.get(), at(start + QPointF(0, -8 * i)));
    QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, at(start + QPointF(0, -64)));
    // Moves after the undo and the release leave the region as the undo restored it, with no step
    // added.
    EXPECT_EQ(region(first), restored);
    EXPECT_EQ(undoDepth(), depth);
}

TEST_F(CanvasControlsTest, RegionRotationHandleTurnsByAQuarter) {
    const QUuid id = addRegion(SelectiveShape::shape4);
    load();
    const ColorRegion r = region(id);
    const QPointF c = layerPointOf(r.center);
    // Half the region's size in points plus 18 gives the rotate handle's offset from the centre,
    // at the lower right corner.
    const QPointF corner(r.size.width() * canvas.width() / 2 + 18, r.size.height() * canvas.height() / 2 + 18);
    const double radius = std::hypot(corner.x(), corner.y()), a0 = std::atan2(corner.y(), corner.x());
    QList<QPointF> path;
    for (int i = 0; i <= 18; ++i) {
        // A falling angle turns counter-clockwise on screen, so the expected rotation is -π/2.
        const double a = a0 - (std::numbers::pi / 2) * i / 18;  // counter-clockwise this time
        path << c + QPointF(radius * std::cos(a), radius * std::sin(a));
    }
    mouseStroke(path);
    EXPECT_NEAR(region(id).rotation, -std::numbers::pi / 2, 0.02);
    EXPECT_EQ(region(id).center, r.center);
}

// ---- Caption ---------------------------------------------------------------------------------------------------

TEST_F(CanvasControlsTest, CaptionLayoutWidthPinchedThreeTimesStoresTheLimit) {
    store->commitCaptionText("Summer on the pier");
    store->selectTool(EditorTool::text);
    // A caption starts with a layout width of 0.36 of the canvas.
    ASSERT_DOUBLE_EQ(store->textOverlay().layoutWidth, 0.36);
    load();
    const int depth = undoDepth();
    pinch(at(layerPointOf({0.5, 0.5})), 15, 110);  // at least × 3 once recognised
    // Three times 0.36 would be 1.08, so the stored width stops at maximumLayoutWidth, in one undo
    // step.
    EXPECT_DOUBLE_EQ(store->textOverlay().layoutWidth, TextOverlay::maximumLayoutWidth);
    EXPECT_EQ(undoDepth(), depth + 1);
    // nubraTextLayoutWidthHasPushedSnapshot must be clear again once the pinch has ended.
    EXPECT_FALSE(store->nubraTextLayoutWidthHasPushedSnapshot);
}

TEST_F(CanvasControlsTest, CaptionMoveIsOneUndoStepAndATapSelects) {
    store->commitCaptionText("Summer on the pier");
    store->selectTool(EditorTool::text);
    load();
    const int depth = undoDepth();
    const QPointF start = layerPointOf({0.5, 0.5});
    QList<QPointF> path;
    for (int i = 0; i <= 6; ++i) path << start + QPointF(5 * i, 4 * i);
    // Six moves of (5, 4) add up to (30, 24) points. The expected position is 0.5 plus those
    // points divided by the canvas size.
    mouseStroke(path);
    // The position is optional and set by the move, and the next lines dereference it.
    ASSERT_TRUE(store->textOverlay().position);
    EXPECT_NEAR(store->textOverlay().position->x(), 0.5 + 30.0 / canvas.width(), 1e-3);
    EXPECT_NEAR(store->textOverlay().position->y(), 0.5 + 24.0 / canvas.height(), 1e-3);
    EXPECT_EQ(undoDepth(), depth + 1);
    // nubraTextMoveHasPushedSnapshot must be clear once the drag has ended.
    EXPECT_FALSE(store->nubraTextMoveHasPushedSnapshot);
    // A second move is a second step.
    const QPointF moved = start + QPointF(30, 24);
    mouseStroke({moved, moved + QPointF(10, 0), moved + QPointF(20, 0)});
    EXPECT_EQ(undoDepth(), depth + 2);
    // A click without movement on the moved caption selects it.
    QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, at(moved + QPointF(20, 0)));
    EXPECT_TRUE(store->isNubraTextSelected());
}

}  // namespace
