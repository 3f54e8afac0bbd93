// Renders canvas states over the editor preview to PNG files for looking at them, when
// TESSIVO_CANVAS_SCREENSHOTS names a folder; does nothing otherwise.
#include "canvas_fixture.h"
#include "document/catalog.h"

#include <QDir>
#include <QPainter>

using namespace tessivo;
using namespace tessivo::test;

namespace {

class CanvasScreenshots : public CanvasTest {
protected:
    // Saves one state: waits 150 ms for the scene to settle, grabs the layer's 321×483 area, and
    // composites it over the photo so the PNG shows what a user would see.
    void save(const QString& name) {
        test::spin(std::chrono::milliseconds(150));
        const QImage layerShot = window->grabWindow().copy(QRect(layerOrigin.toPoint(), QSize(321, 483)));
        // Uses the source preview while no editor preview render has arrived yet.
        QImage photo = store->editorPreviewImage().isNull() ? store->previewSourceImage() : store->editorPreviewImage();
        QImage out(321, 483, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&out);
        // The photo is drawn at full canvas size, shifted by minus the crop, so its visible part
        // lines up with the layer shot at (0,0).
        painter.drawImage(QRectF(-crop.width(), -crop.height(), canvas.width(), canvas.height()), photo);
        painter.drawImage(0, 0, layerShot);
        painter.end();
        out.save(QDir(qEnvironmentVariable("TESSIVO_CANVAS_SCREENSHOTS")).filePath(name + ".png"));
    }
};

TEST_F(CanvasScreenshots, States) {
    // Without a target folder, nothing is written.
    if (qEnvironmentVariableIsEmpty("TESSIVO_CANVAS_SCREENSHOTS")) GTEST_SKIP();
    // Stickers and a region, the region selected with the shape tool.
    for (const auto& kind : builtInStickerCategories().first().stickers.mid(0, 2)) store->addSticker(kind);
    store->addColorRegionOfShape(SelectiveShape::shape2);
    store->commitCaptionText("Summer on the pier, the light going gold");
    ASSERT_TRUE(waitUntil([&] { return !store->editorFilteredSourceImage().isNull(); }));
    ASSERT_NO_FATAL_FAILURE(load());
    // A transparent window makes the grab carry only what the canvas draws.
    window->setColor(Qt::transparent);
    save("canvas_shape_tool");
    store->selectTool(EditorTool::sticker);
    store->selectSticker(store->stickers().first().id);
    save("canvas_sticker_tool");
    store->selectTool(EditorTool::text);
    store->selectCaption();
    save("canvas_text_tool");
    store->selectTool(EditorTool::entity);
    save("canvas_entity_guide");
    QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, at({60, 300}));
    // Moves along x = 75…240 in steps of 15 with a sine wave in y, ending where the release lands.
    for (int i = 1; i <= 12; ++i) QTest::mouseMove(window.get(), at({60.0 + 15 * i, 300 - 60 * std::sin(i / 3.0)}));
    save("canvas_entity_stroke");
    QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, at({240, 300}));
}

}  // namespace
