// SPDX-License-Identifier: GPL-3.0-or-later
// What the canvas draws live: colour regions over the mono photo following a drag without a
// preview render, the caption laid out like the saved image, and the subject outline during a
// width drag, whose final render reports the width ready to commit on any completion (and drops
// it after an undo or a tool change).
#include "canvas_fixture.h"
#include "render/layers/decorations.h"
#include "ui/canvas/subject_outline_preview_item.h"
#include "ui/editor/live_interactions.h"

#include <QSignalSpy>

using namespace tessivo;
using namespace tessivo::test;

namespace {

class CanvasOverlaysTest : public CanvasTest {
protected:
    QImage grabLayer() {
        const QImage shot = window->grabWindow();
        return shot.copy(QRect(layerOrigin.toPoint(), QSize(321, 483)));
    }
    static bool isGrey(QRgb c) { return std::abs(qRed(c) - qGreen(c)) < 6 && std::abs(qGreen(c) - qBlue(c)) < 6; }
    StrokeWidthInteraction* interaction() const { return root->findChild<StrokeWidthInteraction*>("strokeWidthInteraction"); }
};

TEST_F(CanvasOverlaysTest, RegionShowsColourOverMonoAndFollowsADragWithoutAPreviewRender) {
    const QUuid id = addRegion(SelectiveShape::shape1);
    ASSERT_TRUE(waitUntil([&] { return !store->editorFilteredSourceImage().isNull(); }));
    load();
    ColorRegion r;
    for (const auto& each : store->colorRegions()) r = each;
    ASSERT_EQ(r.id, id);
    test::spin(std::chrono::milliseconds(50));
    QImage shot = grabLayer();
    const QPoint inside = layerPointOf(r.center).toPoint();
    EXPECT_FALSE(isGrey(shot.pixel(inside)));
    EXPECT_TRUE(isGrey(shot.pixel(QPoint(300, 470))));  // far outside the region

    QSignalSpy renders(store.get(), &TessivoStore::editorPreviewRenderStarted);
    const QPointF start = layerPointOf(r.center);
    QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, at(start));
    for (int i = 1; i <= 10; ++i) QTest::mouseMove(window.get(), at(start + QPointF(0, 12 * i)));
    shot = grabLayer();
    // The draft is drawn: colour where the region now is, mono where it was at the top.
    EXPECT_FALSE(isGrey(shot.pixel((start + QPointF(0, 120)).toPoint())));
    EXPECT_TRUE(isGrey(shot.pixel((start + QPointF(0, -60)).toPoint())));
    EXPECT_EQ(renders.count(), 0);
    QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, at(start + QPointF(0, 120)));
}

TEST_F(CanvasOverlaysTest, CaptionOnTheCanvasBreaksAndSitsWhereTheSavedImageDrawsIt) {
    store->commitCaptionText("A long caption that wraps onto several lines of the photo");
    store->selectTool(EditorTool::text);
    load();
    test::spin(std::chrono::milliseconds(50));
    const QImage shot = grabLayer();
    // The canvas shows the layer over nothing: the caption's pixels are the opaque ones.
    QRect seen;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (qAlpha(shot.pixel(x, y)) > 0 && qGray(shot.pixel(x, y)) < 128) seen |= QRect(x, y, 1, 1);

    // The saved image's caption at the photo's own size, scaled to the canvas and cropped like it.
    const QImage source = store->sourceImage();
    QImage saved(source.size(), QImage::Format_ARGB32_Premultiplied);
    saved.fill(Qt::white);
    {
        QPainter painter(&saved);
        EditorCompositionInput in;
        in.nubraText = store->textOverlay().content;
        in.nubraTextFont = store->textOverlay().font;
        drawCaption(painter, in, QSizeF(source.size()), QPointF(0.5, 0.5));
    }
    const QImage scaled = saved.scaled(canvas.toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .copy(QRect(QPoint(int(crop.width()), 0), QSize(321, 483)));
    QRect expected;
    for (int y = 0; y < scaled.height(); ++y)
        for (int x = 0; x < scaled.width(); ++x)
            if (qGray(scaled.pixel(x, y)) < 128) expected |= QRect(x, y, 1, 1);
    ASSERT_FALSE(expected.isEmpty());
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_NEAR(seen.left(), expected.left(), 3);
    EXPECT_NEAR(seen.right(), expected.right(), 3);
    EXPECT_NEAR(seen.top(), expected.top(), 3);
    EXPECT_NEAR(seen.bottom(), expected.bottom(), 3);
}

// The stroke panel's side of a subject width drag, as it calls the store and the interaction.
void dragSubjectWidth(TessivoStore& store, StrokeWidthInteraction& interaction, double width) {
    store.beginRegionStrokeWidthEditing();
    interaction.begin({});
    store.requestSubjectStrokePreviewBase();
    interaction.setLiveWidth(width * 0.5);
    interaction.setLiveWidth(width);
    interaction.awaitSubjectCommit(store.strokeStyle(), width);
}

TEST_F(CanvasOverlaysTest, SubjectWidthCommitIsReadyOnAnyCompletionOfTheFinalRender) {
    struct Case {
        const char* name;
        bool withMask;
    };
    for (const Case c : {Case{"an outline was drawn", true}, Case{"nothing could be drawn", false}}) {
        SetUp();
        EditorSnapshot s = store->makeSnapshot();
        s.subjectMask = c.withMask ? discMask(400, 300, 200, 150, 80) : QImage();
        s.showStroke = true;
        s.strokeStyle = EditorStrokeStyle::solid;
        store->restoreSnapshot(s);
        store->selectTool(EditorTool::stroke);
        load();
        auto* preview = layer->findChild<SubjectOutlinePreviewItem*>("subjectOutlinePreview");
        ASSERT_TRUE(preview);
        StrokeWidthInteraction& live = *interaction();
        dragSubjectWidth(*store, live, 0.7);
        EXPECT_TRUE(preview->isLive()) << c.name;
        EXPECT_FALSE(live.isSubjectWidthCommitReady()) << c.name;  // not before the render completes
        ASSERT_TRUE(waitUntil([&] { return live.isSubjectWidthCommitReady(); })) << c.name;
        // The editor screen takes the width from here.
        EXPECT_EQ(live.takePendingSubjectWidth().toDouble(), 0.7) << c.name;
        TearDown();
    }
}

TEST_F(CanvasOverlaysTest, PendingSubjectWidthIsDroppedByUndoOrAToolChange) {
    struct Case {
        const char* name;
        std::function<void(TessivoStore&)> interrupt;
    };
    const Case cases[] = {
        {"undo", [](TessivoStore& s) { s.undo(); }},
        {"tool change", [](TessivoStore& s) { s.selectTool(EditorTool::frame); }},
    };
    for (const Case& c : cases) {
        SetUp();
        EditorSnapshot s = store->makeSnapshot();
        s.subjectMask = discMask(400, 300, 200, 150, 80);
        s.showStroke = true;
        store->restoreSnapshot(s);
        store->selectTool(EditorTool::stroke);
        load();
        StrokeWidthInteraction& live = *interaction();
        const double before = store->strokeWidth();
        dragSubjectWidth(*store, live, 0.8);
        c.interrupt(*store);  // before the final render completes
        test::spin(std::chrono::milliseconds(300));
        EXPECT_FALSE(live.isSubjectWidthCommitReady()) << c.name;
        EXPECT_DOUBLE_EQ(store->strokeWidth(), before) << c.name;
        EXPECT_FALSE(live.isAwaitingSubjectCommit()) << c.name;
        EXPECT_FALSE(live.pendingSubjectWidthCommit) << c.name;
        EXPECT_FALSE(StoreTestAccess::strokeWidthEditingRegionIDs(*store)) << c.name;
        TearDown();
    }
}

}  // namespace
