// SPDX-License-Identifier: GPL-3.0-or-later
// The entity brush: the stroke accumulator on its own (sampling, trail thinning, normalisation,
// buffers kept between strokes) and the brush item driven by real mouse and touch events over a
// store with subjects (selection, one undo step per stroke, the miss handed to identification).
#include "canvas_fixture.h"
#include "ui/canvas/entity_brush.h"
#include "ui/canvas/entity_brush_stroke_accumulator.h"

#include <QPointingDevice>

using namespace tessivo;
using namespace tessivo::test;

namespace {

constexpr QSizeF photoCanvas{644, 483};
constexpr QSizeF photoCrop{161.5, 0};

TEST(EntityBrushStrokeAccumulator, SamplesAtMostEightPointsApartWithBothEnds) {
    struct Case {
        const char* name;
        QPointF from, to;
        int samples;
    };
    const Case cases[] = {
        {"a tap is one change of zero length: the point twice", {100, 100}, {100, 100}, 2},
        {"20 points: n = 3, four samples", {100, 100}, {120, 100}, 4},
        {"exactly 8 points: one step", {100, 100}, {100, 108}, 2},
        {"just over 8 points: two steps", {100, 100}, {100, 108.1}, 3},
        {"a diagonal of 100 points: n = 13", {0, 0}, {60, 80}, 14},
    };
    for (const Case& c : cases) {
        EntityBrushStrokeAccumulator acc;
        bool starts = false;
        const QList<QPointF> samples = acc.addChange(c.from, c.to, photoCanvas, photoCrop, &starts);
        EXPECT_TRUE(starts) << c.name;
        ASSERT_EQ(samples.size(), c.samples) << c.name;
        EXPECT_EQ(samples.first(), EntityBrushStrokeAccumulator::normalized(c.from, photoCanvas, photoCrop)) << c.name;
        EXPECT_EQ(samples.last(), EntityBrushStrokeAccumulator::normalized(c.to, photoCanvas, photoCrop)) << c.name;
        // Evenly spaced: no gap between neighbours wider than 8 points of the canvas.
        for (qsizetype i = 1; i < samples.size(); ++i) {
            const QPointF d(( samples[i].x() - samples[i - 1].x()) * photoCanvas.width(),
                            (samples[i].y() - samples[i - 1].y()) * photoCanvas.height());
            EXPECT_LE(std::hypot(d.x(), d.y()), 8.0 + 1e-9) << c.name;
        }
    }
}

TEST(EntityBrushStrokeAccumulator, NextChangeStartsAtTheLastLocationAndPointsAccumulate) {
    EntityBrushStrokeAccumulator acc;
    acc.addChange({10, 10}, {30, 10}, photoCanvas, photoCrop);  // 4 samples
    bool starts = true;
    const QList<QPointF> second = acc.addChange({10, 10}, {30, 26}, photoCanvas, photoCrop, &starts);
    EXPECT_FALSE(starts);
    ASSERT_EQ(second.size(), 3);  // 16 points: n = 2
    EXPECT_EQ(second.first(), EntityBrushStrokeAccumulator::normalized({30, 10}, photoCanvas, photoCrop));
    EXPECT_EQ(acc.points().size(), 7);
}

TEST(EntityBrushStrokeAccumulator, NormalisesWithTheCropOffsetAndClampsToTheImage) {
    struct Case {
        QPointF point;
        QSizeF canvas, crop;
        QPointF expected;
    };
    const Case cases[] = {
        {{0, 0}, photoCanvas, photoCrop, {161.5 / 644, 0}},
        {{160.5, 241.5}, photoCanvas, photoCrop, {0.5, 0.5}},
        {{-400, -30}, photoCanvas, photoCrop, {0, 0}},        // in the cropped area, left and above
        {{900, 700}, photoCanvas, photoCrop, {1, 1}},          // beyond the right and bottom
        {{50, 50}, {0, 0}, {0, 0}, {0, 0}},                    // no canvas yet
        {{50, 50}, {0.5, 483}, photoCrop, {0, 0}},             // a side below 1 point
    };
    for (const Case& c : cases) {
        const QPointF n = EntityBrushStrokeAccumulator::normalized(c.point, c.canvas, c.crop);
        EXPECT_NEAR(n.x(), c.expected.x(), 1e-12);
        EXPECT_NEAR(n.y(), c.expected.y(), 1e-12);
    }
    EXPECT_FALSE(EntityBrushStrokeAccumulator::isUsableCanvas({0.9, 400}));
    EXPECT_TRUE(EntityBrushStrokeAccumulator::isUsableCanvas({1, 1}));
}

TEST(EntityBrushStrokeAccumulator, TrailKeepsPointsAtLeastSixApart) {
    EntityBrushStrokeAccumulator acc;
    // Many small moves, 2 points each: the trail keeps about one point in three.
    QPointF last(50, 50);
    acc.addChange(last, last, photoCanvas, photoCrop);
    for (int i = 1; i <= 30; ++i) {
        const QPointF next(50 + 2 * i, 50);
        acc.addChange(last, next, photoCanvas, photoCrop);
        last = next;
    }
    const QPolygonF& trail = acc.trail();
    ASSERT_GE(trail.size(), 2);
    EXPECT_LE(trail.size(), 12);
    for (qsizetype i = 1; i < trail.size(); ++i) {
        const QPointF d = trail[i] - trail[i - 1];
        EXPECT_GE(d.x() * d.x() + d.y() * d.y(), 36.0);
    }
    EXPECT_EQ(trail.first(), QPointF(50, 50));
}

TEST(EntityBrushStrokeAccumulator, ResetKeepsTheBuffersAndForgetsTheHit) {
    EntityBrushStrokeAccumulator acc;
    acc.addChange({0, 0}, {300, 0}, photoCanvas, photoCrop);
    acc.noteHit(true);
    acc.noteHit(false);  // a later miss does not undo the hit
    EXPECT_TRUE(acc.didHitSubject());
    const auto pointsCapacity = acc.points().capacity();
    const auto trailCapacity = acc.trail().capacity();
    acc.reset();
    EXPECT_FALSE(acc.isStroking());
    EXPECT_FALSE(acc.didHitSubject());
    EXPECT_TRUE(acc.points().isEmpty());
    EXPECT_EQ(acc.points().capacity(), pointsCapacity);
    EXPECT_EQ(acc.trail().capacity(), trailCapacity);
    EXPECT_EQ(acc.missPoints({160.5, 241.5}, photoCanvas, photoCrop), QList<QPointF>{QPointF(0.5, 0.5)});
}

// ---- The brush item over a store -----------------------------------------------------------------

class EntityBrushTest : public CanvasTest {
protected:
    void SetUp() override {
        CanvasTest::SetUp();
        // A subject in the middle of the image and one lower right (both in the visible part).
        middle = rectangleSubject(QRectF(0.4, 0.4, 0.2, 0.2));
        corner = rectangleSubject(QRectF(0.62, 0.8, 0.1, 0.15));
        setSubjects({middle, corner});
        ASSERT_NO_FATAL_FAILURE(load());
        brush = layer->findChild<EntityBrush*>("entityBrush");
        ASSERT_TRUE(brush);
        ASSERT_TRUE(brush->isVisible());
    }
    DetectedSubject middle, corner;
    EntityBrush* brush = nullptr;
};

TEST_F(EntityBrushTest, TapOnNoSubjectReportsAMissWithTheTapPointTwice) {
    const int depth = undoDepth();
    const QPointF tap = layerPointOf({0.3, 0.2});
    QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, at(tap));
    ASSERT_TRUE(waitUntil([&] { return !recognizer->strokes().isEmpty(); }));
    const QList<QPointF> points = recognizer->strokes().first();
    ASSERT_EQ(points.size(), 2);
    EXPECT_EQ(points[0], points[1]);
    const QPointF expected = EntityBrushStrokeAccumulator::normalized(QPointF(at(tap)) - layerOrigin, canvas, crop);
    EXPECT_NEAR(points[0].x(), expected.x(), 1e-9);
    EXPECT_NEAR(points[0].y(), expected.y(), 1e-9);
    EXPECT_EQ(undoDepth(), depth);
    EXPECT_TRUE(store->selectedSubjectIDs().isEmpty());
    EXPECT_FALSE(brush->isStroking());
}

TEST_F(EntityBrushTest, StrokeThroughASubjectSelectsItWithOneUndoStepAndNoMiss) {
    const int depth = undoDepth();
    // From the left of the image, through the middle subject, out to the right: mostly outside.
    QList<QPointF> path;
    for (int i = 0; i <= 20; ++i) path << layerPointOf({0.27 + 0.025 * i, 0.5});
    QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, at(path.first()));
    for (qsizetype i = 1; i < path.size(); ++i) {
        QTest::mouseMove(window.get(), at(path[i]));
        // Selected as soon as the brush reaches it, not when the finger lifts.
        if (path[i].x() > layerPointOf({0.45, 0.5}).x()) {
            EXPECT_TRUE(store->selectedSubjectIDs().contains(middle.id));
        }
    }
    EXPECT_TRUE(brush->isStroking());
    // The trail is drawn from the stroke's start to the finger, though each move redraws only
    // its newest piece.
    const QImage shot = window->grabWindow();
    for (const QPointF& p : {path[1], path[8], path[12]}) {
        const QRgb c = shot.pixel(at(p));
        EXPECT_GT(qGreen(c), qRed(c) + 20) << p.x();
    }
    EXPECT_EQ(shot.pixel(at(path[12] + QPointF(0, 40))), qRgb(255, 255, 255));
    QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, at(path.last()));
    EXPECT_EQ(store->selectedSubjectIDs(), QSet<QUuid>{middle.id});
    EXPECT_EQ(undoDepth(), depth + 1);
    test::spin(std::chrono::milliseconds(100));
    EXPECT_TRUE(recognizer->strokes().isEmpty());
    EXPECT_FALSE(store->isIdentifyingEntity());
    store->undo();
    EXPECT_TRUE(store->selectedSubjectIDs().isEmpty());
}

TEST_F(EntityBrushTest, TouchStrokeSelectsEverySubjectItCrosses) {
    const int depth = undoDepth();
    const std::unique_ptr<QPointingDevice> device(QTest::createTouchDevice());  // Qt leaves its deletion to us
    QPointingDevice* touch = device.get();
    const QPointF start = layerPointOf({0.5, 0.5}), end = layerPointOf({0.67, 0.87});
    QTest::touchEvent(window.get(), touch).press(0, at(start), window.get());
    for (int i = 1; i <= 10; ++i) QTest::touchEvent(window.get(), touch).move(0, at(start + (end - start) * (i / 10.0)), window.get());
    QTest::touchEvent(window.get(), touch).release(0, at(end), window.get());
    QCoreApplication::processEvents();
    EXPECT_EQ(store->selectedSubjectIDs(), (QSet<QUuid>{middle.id, corner.id}));
    EXPECT_EQ(undoDepth(), depth + 1);
}

TEST_F(EntityBrushTest, PointsDraggedIntoTheCroppedAreaAreClampedToTheImageEdge) {
    // From the photo window's left part out beyond its left edge and above its top.
    mouseStroke({{40, 40}, {10, 20}, {-30, -10}, {-200, -40}});
    ASSERT_TRUE(waitUntil([&] { return !recognizer->strokes().isEmpty(); }));
    const QList<QPointF> points = recognizer->strokes().first();
    double minX = 1, minY = 1;
    for (const QPointF& p : points) {
        EXPECT_GE(p.x(), 0);
        EXPECT_GE(p.y(), 0);
        minX = std::min(minX, p.x());
        minY = std::min(minY, p.y());
    }
    EXPECT_EQ(minX, 0);
    EXPECT_EQ(minY, 0);
}

TEST_F(EntityBrushTest, StrokesOnACanvasBelowOnePointAreIgnored) {
    const int depth = undoDepth();
    root->setProperty("canvasSize", QSizeF(0, 0));
    mouseStroke({layerPointOf({0.5, 0.5}), layerPointOf({0.55, 0.5})});
    test::spin(std::chrono::milliseconds(100));
    EXPECT_TRUE(recognizer->strokes().isEmpty());
    EXPECT_TRUE(store->selectedSubjectIDs().isEmpty());
    EXPECT_EQ(undoDepth(), depth);
    EXPECT_FALSE(store->isIdentifyingEntity());
}

TEST_F(EntityBrushTest, EachStrokeIsItsOwnUndoStep) {
    const int depth = undoDepth();
    mouseStroke({layerPointOf({0.45, 0.45}), layerPointOf({0.5, 0.5})});
    mouseStroke({layerPointOf({0.64, 0.84}), layerPointOf({0.68, 0.88})});
    EXPECT_EQ(undoDepth(), depth + 2);
    // Brushing again over selected subjects changes nothing and records nothing.
    mouseStroke({layerPointOf({0.45, 0.45}), layerPointOf({0.5, 0.5})});
    EXPECT_EQ(undoDepth(), depth + 2);
    test::spin(std::chrono::milliseconds(50));
    EXPECT_TRUE(recognizer->strokes().isEmpty());
}

}  // namespace
