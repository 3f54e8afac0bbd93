// SPDX-License-Identifier: GPL-3.0-or-later
// What the canvas draws in each tool's state, read from its pixels over a window of a key colour: the
// handles of the selected region, sticker or caption, the entity guide, and the brush's trail while
// a stroke is drawn. (tools/canvas_states renders the same states to PNG files for looking at.)
#include "canvas_fixture.h"
#include "document/catalog.h"

#include <cmath>

using namespace tessivo;
using namespace tessivo::test;

namespace {

class CanvasStatesTest : public CanvasTest {
protected:
    // The shown item of this name or QML type, or null.
    QQuickItem* shown(const std::function<bool(QQuickItem*)>& matches, QQuickItem* under = nullptr) const {
        under = under ? under : root.get();
        if (!under->isVisible()) return nullptr;
        if (matches(under)) return under;
        for (QQuickItem* child : under->childItems())
            if (QQuickItem* hit = shown(matches, child)) return hit;
        return nullptr;
    }
    QQuickItem* named(const QString& name) const {
        return shown([&](QQuickItem* item) { return item->objectName() == name; });
    }
    QQuickItem* ofType(const QByteArray& type) const {
        return shown([&](QQuickItem* item) { return QByteArray(item->metaObject()->className()).startsWith(type + "_"); });
    }
    // How many pixels of the item's rectangle are drawn.
    static int drawnIn(const QImage& shot, QQuickItem* item) {
        const QRect r = item->mapRectToScene(item->boundingRect()).toAlignedRect() & shot.rect();
        int count = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) count += drawnAt(shot, QPointF(x, y));
        return count;
    }
    // The window's own colour, which nothing on the canvas uses: where it shows, nothing is drawn.
    static constexpr QRgb key = qRgb(255, 0, 255);
    static bool drawnAt(const QImage& shot, QPointF scenePoint) {
        const QRgb c = shot.pixel(scenePoint.toPoint());
        return std::abs(qRed(c) - qRed(key)) + std::abs(qGreen(c) - qGreen(key)) + std::abs(qBlue(c) - qBlue(key)) > 60;
    }
    static QPointF centreOf(QQuickItem* item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)); }
    QImage shoot() {
        test::spin(std::chrono::milliseconds(150));
        return window->grabWindow();
    }
};

TEST_F(CanvasStatesTest, EachToolDrawsItsSelectionAndTheBrushItsTrail) {
    for (const auto& kind : builtInStickerCategories().first().stickers.mid(0, 2)) store->addSticker(kind);
    const QUuid region = addRegion(SelectiveShape::shape2);
    store->commitCaptionText("Summer on the pier, the light going gold");
    // The stickers inside the shown part of the photo, with room for their handles.
    EditorSnapshot placed = store->makeSnapshot();
    for (qsizetype i = 0; i < placed.stickers.size(); ++i) placed.stickers[i].center = QPointF(0.45 + 0.1 * i, 0.8);
    store->restoreSnapshot(placed);
    ASSERT_NO_FATAL_FAILURE(load());
    window->setColor(QColor(key));

    // Each tool's state shows its own handles and none of the others'.
    struct State {
        const char* what;
        std::function<void()> enter;
        QStringList shown;
    };
    const QStringList handles{"regionDeleteHandle", "regionRotateHandle", "stickerDeleteHandle", "stickerRotateHandle",
                              "captionHideButton"};
    const QList<State> states{
        {"shape tool, region selected",
         [&] {
             store->selectTool(EditorTool::shape);
             store->selectRegion(region, false);
         },
         {"regionDeleteHandle", "regionRotateHandle"}},
        {"sticker tool, sticker selected",
         [&] {
             store->selectTool(EditorTool::sticker);
             store->selectSticker(store->stickers().first().id);
         },
         {"stickerDeleteHandle", "stickerRotateHandle"}},
        {"text tool, caption selected",
         [&] {
             store->selectTool(EditorTool::text);
             store->selectCaption();
         },
         {"captionHideButton"}},
    };
    for (const State& s : states) {
        s.enter();
        const QImage shot = shoot();
        for (const QString& handle : handles) {
            QQuickItem* item = named(handle);
            EXPECT_EQ(item != nullptr, s.shown.contains(handle)) << s.what << ": " << handle.toStdString() << " shown";
            if (item) {
                EXPECT_TRUE(drawnAt(shot, centreOf(item))) << s.what << ": " << handle.toStdString() << " not drawn";
            }
        }
    }

    // The entity tool before any stroke: the guide at the top of the canvas, nothing where the
    // stroke will go.
    store->selectTool(EditorTool::entity);
    const QList<QPointF> stroke = [] {
        QList<QPointF> points;
        for (int i = 0; i <= 12; ++i) points.append({60.0 + 15 * i, 180 - 50 * std::sin(i / 3.0)});
        return points;
    }();
    QImage shot = shoot();
    QQuickItem* guide = ofType("EntityBrushGuide");
    ASSERT_TRUE(guide);
    EXPECT_GT(drawnIn(shot, guide), 100) << "the guide";
    for (const QPointF& p : stroke) ASSERT_FALSE(drawnAt(shot, at(p))) << "something drawn at " << p.x() << "," << p.y();

    // Half a stroke: its trail is drawn along the points, and the guide steps aside.
    QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, at(stroke.first()));
    for (qsizetype i = 1; i < stroke.size(); ++i) QTest::mouseMove(window.get(), at(stroke[i]));
    shot = shoot();
    int onTrail = 0;
    for (const QPointF& p : stroke) onTrail += drawnAt(shot, at(p));
    EXPECT_GE(onTrail, stroke.size() - 1) << "the trail covers the stroke";
    EXPECT_FALSE(ofType("EntityBrushGuide")) << "the guide steps aside while stroking";
    QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, at(stroke.last()));
}

}  // namespace
