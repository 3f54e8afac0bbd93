// SPDX-License-Identifier: GPL-3.0-or-later
// The editor as a desktop user drives it, with real key and wheel events: undo, redo, save and
// delete keys, Escape on each overlay and on the retake prompt, Tab focus with its ring, the wheel
// on the horizontal strips and on the caption, the tool tabs' hints of more tabs, and the caption's
// box and first colour.
#include "editor_screen_fixture.h"
#include "ui/localization.h"

#include <QQuickWindow>

using namespace tessivo;
using namespace tessivo::test;
using namespace std::chrono_literals;

namespace {

class EditorKeysTest : public EditorScreenTest {
protected:
    static void SetUpTestSuite() {
        EditorScreenTest::SetUpTestSuite();
        installTranslations(*qApp, QStringLiteral("en"));
    }
    // Keys reach the window's shortcuts only while it is the focus window.
    void openActiveEditor(QList<DetectedSubject> subjects = {}) {
        openEditor(std::move(subjects));
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window, k, modifiers);
        spin(30ms);
    }
    // A wheel turn at the centre of the named item (angle delta in eighths of a degree).
    void wheelOn(QQuickItem* it, QPoint angleDelta, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QPointF at = it->mapToScene(QPointF(it->width() / 2, it->height() / 2));
        QWheelEvent event(at, window->mapToGlobal(at), QPoint(), angleDelta, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window, &event);
        spin(20ms);
    }
    QQuickItem* flickableAbove(QQuickItem* it) {
        for (QQuickItem* p = it; p; p = p->parentItem())
            if (p->inherits("QQuickFlickable")) return p;
        return nullptr;
    }
    // Writes the window for a look when TESSIVO_SCREENSHOTS names a folder.
    void keepScreenshot(const QString& name) {
        const QString folder = qEnvironmentVariable("TESSIVO_SCREENSHOTS");
        if (!folder.isEmpty()) window->grabWindow().save(folder + "/" + name + ".png");
    }
    QUuid addCentredSticker() {
        store->addBuiltInSticker("sticker_3");
        return store->stickers().last().id;
    }
};

}  // namespace

TEST_F(EditorKeysTest, UndoRedoAndSaveKeys) {
    openActiveEditor();
    store->selectFrame(PhotoFrameStyle::frame2);
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        PhotoFrameStyle after;
    };
    const Step steps[] = {
        {Qt::Key_Z, Qt::ControlModifier, PhotoFrameStyle::none},
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, PhotoFrameStyle::frame2},
        {Qt::Key_Z, Qt::ControlModifier, PhotoFrameStyle::none},
        {Qt::Key_Y, Qt::ControlModifier, PhotoFrameStyle::frame2},
        {Qt::Key_Z, Qt::NoModifier, PhotoFrameStyle::frame2},  // a plain Z is no shortcut
    };
    for (const Step& s : steps) {
        key(s.key, s.modifiers);
        EXPECT_EQ(store->selectedFrameStyle(), s.after) << int(s.key) << " " << int(s.modifiers);
    }
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(store->isSavingImage());
    // While saving the editing keys rest.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(store->selectedFrameStyle(), PhotoFrameStyle::frame2);
    EXPECT_TRUE(waitUntil([&] { return !store->isSavingImage(); }, 20s));
}

TEST_F(EditorKeysTest, DeleteAndBackspaceRemoveTheSelectionOfTheTool) {
    openActiveEditor();
    // A sticker with the sticker tool, by either key, one undo step each.
    selectTool(EditorTool::sticker);
    for (const Qt::Key k : {Qt::Key_Delete, Qt::Key_Backspace}) {
        const QUuid id = addCentredSticker();
        store->selectSticker(id);
        const int depth = undoDepth();
        key(k);
        EXPECT_TRUE(store->stickers().isEmpty()) << int(k);
        EXPECT_EQ(undoDepth(), depth + 1) << int(k);
    }
    // A region with the shape tool.
    selectTool(EditorTool::shape);
    const QUuid region = store->addColorRegionOfShape(SelectiveShape::shape1);
    store->selectRegion(region, false);
    key(Qt::Key_Delete);
    EXPECT_TRUE(store->colorRegions().isEmpty());
    // The caption with the text tool: hidden, as its hide button does.
    selectTool(EditorTool::text);
    store->commitCaptionText("hello");
    store->selectCaption();
    ASSERT_TRUE(store->isNubraTextSelected());
    key(Qt::Key_Backspace);
    EXPECT_FALSE(store->textOverlay().isVisible);
    EXPECT_EQ(store->textOverlay().content, "hello");
    // Nothing selected: nothing happens.
    const int depth = undoDepth();
    key(Qt::Key_Delete);
    EXPECT_EQ(undoDepth(), depth);
}

TEST_F(EditorKeysTest, EscapeClosesTheTopmostOverlay) {
    openActiveEditor();
    // The caption overlay: Escape ends the editing session and keeps what was typed.
    selectTool(EditorTool::text);
    click("captionField");
    ASSERT_TRUE(item("captionInput"));
    item("captionInput")->setProperty("text", "by the lake");
    key(Qt::Key_Escape);
    EXPECT_EQ(item("captionInput"), nullptr);
    EXPECT_EQ(store->textOverlay().content, "by the lake");
    // The colour grid.
    click("textMode_1");
    QQuickItem* stylePanel = screen()->property("panelItem").value<QQuickItem*>()->property("stylePanel").value<QQuickItem*>();
    ASSERT_TRUE(stylePanel);
    QMetaObject::invokeMethod(stylePanel, "openColorPicker");
    spin(50ms);
    EXPECT_TRUE(stylePanel->property("isColorPickerPresented").toBool());
    key(Qt::Key_Escape);
    EXPECT_FALSE(stylePanel->property("isColorPickerPresented").toBool());
    // The Nubra help: Tab walks only its own button.
    QMetaObject::invokeMethod(screen(), "openNubraHelp");
    spin(250ms);
    for (int i = 0; i < 3; ++i) {
        key(Qt::Key_Tab);
        bool inside = false;
        for (QQuickItem* p = window->activeFocusItem(); p && !inside; p = p->parentItem()) inside = p == item("nubraHelp");
        EXPECT_TRUE(inside) << "Tab " << i;
    }
    key(Qt::Key_Escape);
    EXPECT_FALSE(screen()->property("showNubraHelp").toBool());
    // Nothing open: Escape leaves the editor alone.
    key(Qt::Key_Escape);
    EXPECT_EQ(store->stage(), AppStage::editor);
}

TEST_F(EditorKeysTest, RetakePromptIsTheAppsOwnAndTakesTheKeys) {
    openActiveEditor();
    store->selectFrame(PhotoFrameStyle::frame2);
    click("backButton");
    QQuickItem* prompt = item("retakePrompt");
    ASSERT_TRUE(prompt);
    ASSERT_TRUE(waitUntil([&] { return prompt->opacity() == 1; }));
    keepScreenshot("retake_prompt");
    // A dark card, not a light system dialog.
    QQuickItem* card = item("promptCard");
    ASSERT_TRUE(card);
    EXPECT_LT(card->property("color").value<QColor>().lightnessF(), 0.3);
    // The editor's keys rest while it shows; Escape cancels it.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(store->selectedFrameStyle(), PhotoFrameStyle::frame2);
    key(Qt::Key_Escape);
    EXPECT_FALSE(prompt->property("shown").toBool());
    EXPECT_EQ(store->stage(), AppStage::editor);
    // Tab walks the prompt's two buttons only, and Enter presses the focused one.
    click("backButton");
    ASSERT_TRUE(prompt->property("shown").toBool());
    const auto focusedName = [&] { return window->activeFocusItem() ? window->activeFocusItem()->parentItem()->objectName().toStdString() : std::string(); };
    for (const std::string expected : {"promptCancel", "promptConfirm", "promptCancel"}) {
        key(Qt::Key_Tab);
        EXPECT_EQ(focusedName(), expected);
    }
    key(Qt::Key_Return);
    EXPECT_FALSE(prompt->property("shown").toBool());
    EXPECT_EQ(store->stage(), AppStage::editor);
    // Cancel and a tap beside the card keep the editor; confirm retakes.
    click("backButton");
    click("promptCancel");
    EXPECT_EQ(store->stage(), AppStage::editor);
    click("backButton");
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(20, 60));
    spin(30ms);
    EXPECT_FALSE(prompt->property("shown").toBool());
    click("backButton");
    click("promptConfirm");
    EXPECT_EQ(store->stage(), AppStage::camera);
}

TEST_F(EditorKeysTest, TabMovesAVisibleFocusRingAndEnterPresses) {
    openActiveEditor();
    store->selectFrame(PhotoFrameStyle::frame2);
    // Tab walks the controls, Shift+Tab walks back; each focused one shows its ring.
    QList<QQuickItem*> walked;
    for (int i = 0; i < 6; ++i) {
        key(Qt::Key_Tab);
        QQuickItem* focused = window->activeFocusItem();
        ASSERT_TRUE(focused);
        ASSERT_TRUE(focused->activeFocusOnTab());
        QQuickItem* ring = focused->findChild<QQuickItem*>("focusRing");
        ASSERT_TRUE(ring);
        EXPECT_TRUE(ring->isVisible());
        walked << focused;
    }
    EXPECT_EQ(QSet<QQuickItem*>(walked.begin(), walked.end()).size(), 6);
    for (int i = 4; i >= 0; --i) {
        key(Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(window->activeFocusItem(), walked[i]);
    }
    // Walk to the undo button.
    QQuickItem* undoArea = nullptr;
    for (int i = 0; i < 60 && !undoArea; ++i) {
        for (QQuickItem* p = window->activeFocusItem(); p; p = p->parentItem())
            if (p->objectName() == "undoButton") undoArea = window->activeFocusItem();
        if (!undoArea) key(Qt::Key_Tab);
    }
    ASSERT_TRUE(undoArea);
    keepScreenshot("focus_ring_undo");
    // Enter presses the focused control (and is not the camera's shutter).
    key(Qt::Key_Return);
    EXPECT_EQ(store->selectedFrameStyle(), PhotoFrameStyle::none);
    EXPECT_EQ(store->stage(), AppStage::editor);
}

// The part of `it`'s rectangle `rect` (its own coordinates) that its clipping ancestors let show, in
// scene coordinates.
QRectF shownPart(QQuickItem* it, QRectF rect) {
    QRectF shown = it->mapRectToScene(rect);
    for (QQuickItem* p = it->parentItem(); p; p = p->parentItem())
        if (p->clip()) shown &= p->mapRectToScene(p->boundingRect());
    return shown;
}

// On every tool, each control Tab reaches is scrolled into view with its whole ring: none lies
// beyond the edge of the strip that holds it, and no ring is cut by the strip.
TEST_F(EditorKeysTest, TabBringsEachControlIntoViewWithItsWholeRing) {
    openActiveEditor({discSubject(0.5, 0.5, 0.2)});
    for (EditorTool tool : {EditorTool::entity, EditorTool::shape, EditorTool::nubra, EditorTool::text, EditorTool::sticker,
                            EditorTool::frame, EditorTool::adjust}) {
        selectTool(tool);
        QSet<QQuickItem*> seen;
        for (int i = 0; i < 80; ++i) {
            key(Qt::Key_Tab);
            QQuickItem* focused = window->activeFocusItem();
            if (!focused || seen.contains(focused)) break;
            seen << focused;
            auto* ring = focused->findChild<QQuickItem*>("focusRing");
            if (!ring || !ring->isVisible() || !ring->parentItem()) continue;
            const QRectF own = focused->mapRectToScene(focused->boundingRect());
            const std::string name = focused->parentItem()->objectName().toStdString();
            EXPECT_EQ(shownPart(focused, focused->boundingRect()), own) << "tool " << int(tool) << ": " << name << " is out of view";
            const QRectF whole = ring->mapRectToScene(ring->boundingRect());
            EXPECT_EQ(shownPart(ring, ring->boundingRect()), whole) << "tool " << int(tool) << ": the ring of " << name << " is cut";
        }
        EXPECT_GT(seen.size(), 3) << int(tool);
    }
}

TEST_F(EditorKeysTest, TheWheelScrollsTheStrips) {
    openActiveEditor();
    struct Case {
        EditorTool tool;
        const char* itemInStrip;
    };
    const Case cases[] = {
        {EditorTool::entity, "toolTab_stroke"},     // the tool tabs
        {EditorTool::sticker, "stickerCategory_mine"},
        {EditorTool::frame, "frameStyle_0"},
    };
    for (const Case& c : cases) {
        selectTool(c.tool);
        QQuickItem* it = item(c.itemInStrip);
        ASSERT_TRUE(it) << c.itemInStrip;
        QQuickItem* strip = flickableAbove(it);
        ASSERT_TRUE(strip) << c.itemInStrip;
        strip->setProperty("contentX", 0);
        const double room = strip->property("contentWidth").toDouble() - strip->width();
        ASSERT_GT(room, 0) << int(c.tool);
        // One notch down scrolls towards the end, one up back; the ends hold.
        wheelOn(strip, {0, -120});
        EXPECT_NEAR(strip->property("contentX").toDouble(), std::min(72.0, room), 0.5) << int(c.tool);
        wheelOn(strip, {0, 120});
        EXPECT_NEAR(strip->property("contentX").toDouble(), 0, 0.5) << int(c.tool);
        wheelOn(strip, {0, 120});
        EXPECT_NEAR(strip->property("contentX").toDouble(), 0, 0.5) << int(c.tool);
        for (int i = 0; i < 20; ++i) wheelOn(strip, {0, -120});
        EXPECT_NEAR(strip->property("contentX").toDouble(), room, 0.5) << int(c.tool);
    }
}

TEST_F(EditorKeysTest, ToolTabsShowThatMoreTabsFollow) {
    openActiveEditor();
    QQuickItem* after = item("toolTabsMoreAfter");
    QQuickItem* before = item("toolTabsMoreBefore");
    ASSERT_TRUE(after && before);
    spin(100ms);
    EXPECT_TRUE(after->isVisible());
    EXPECT_FALSE(before->isVisible());
    keepScreenshot("tool_tabs_more_after");
    // A click on the hint scrolls on; at the end only the leading hint is left.
    for (int i = 0; i < 6 && after->property("shown").toBool(); ++i) {
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(after));
        spin(500ms);
    }
    EXPECT_FALSE(after->property("shown").toBool());
    EXPECT_TRUE(before->property("shown").toBool());
    EXPECT_EQ(store->editorTool(), EditorTool::entity);  // scrolling selects nothing
}

TEST_F(EditorKeysTest, CtrlWheelSizesTheCaptionAsOneUndoStep) {
    openActiveEditor();
    selectTool(EditorTool::text);
    store->commitCaptionText("hello");
    spin(100ms);
    const int depth = undoDepth();
    const double before = store->textOverlay().scale;
    QQuickItem* box = item("captionSelectionBox");
    ASSERT_TRUE(box);
    QQuickItem* control = box->parentItem();
    for (int i = 0; i < 3; ++i) wheelOn(control, {0, 120}, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(store->textOverlay().scale, before);  // drawn live, stored when the wheel rests
    ASSERT_TRUE(waitUntil([&] { return store->textOverlay().scale != before; }));
    EXPECT_NEAR(store->textOverlay().scale, before * std::pow(1.05, 3), 1e-9);
    EXPECT_EQ(undoDepth(), depth + 1);
}

TEST_F(EditorKeysTest, CaptionSelectionFitsItsLinesAndTheLinesStayOnThePaper) {
    openActiveEditor();
    selectTool(EditorTool::text);
    store->commitCaptionText("hi");
    store->selectCaption();
    spin(100ms);
    QQuickItem* box = item("captionSelectionBox");
    ASSERT_TRUE(box && box->isVisible());
    // A two-letter caption has a small box, far narrower than its layout width (0.36 of the photo).
    QQuickItem* photo = item("editorPhoto");
    ASSERT_TRUE(photo);
    EXPECT_LT(box->width(), 0.2 * photo->width());
    keepScreenshot("caption_selection");

    // Dragged far past the right edge, the caption stops at the edge of the photo (of all of it,
    // as the saved image holds it, though the paper's window shows only its middle).
    const QPointF start = box->mapToScene(QPointF(box->width() / 2, box->height() / 2));
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, start.toPoint());
    for (int i = 1; i <= 10; ++i) QTest::mouseMove(window, (start + QPointF(40 * i, 0)).toPoint());
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, (start + QPointF(400, 0)).toPoint());
    spin(100ms);
    const QRectF boxInPhoto = box->mapRectToItem(photo, QRectF(4, 4, box->width() - 8, box->height() - 8));
    const double canvasRight = photo->property("canvasSize").toSizeF().width() - photo->property("cropOffset").toSizeF().width();
    ASSERT_GT(canvasRight, 0);
    EXPECT_LE(boxInPhoto.right(), canvasRight + 1);
    EXPECT_GT(boxInPhoto.right(), canvasRight - 10);
}

TEST_F(EditorKeysTest, TheFirstCaptionColourStandsOutOnThePhoto) {
    openActiveEditor();
    struct Case {
        QColor photo;
        QColor caption;
    };
    const Case cases[] = {{QColor(20, 24, 40), Qt::white}, {QColor(235, 230, 220), Qt::black}, {QColor(90, 90, 90), Qt::white}};
    for (const Case& c : cases) {
        // A new photo starts a new caption.
        store->acceptPhoto(solidImage(1600, 1200, c.photo), false);
        ASSERT_TRUE(waitUntil([&] { return store->isEditorReady(); }));
        store->openEditor();
        ASSERT_TRUE(waitUntil([&] { return item("editorScreen") != nullptr && !store->editorPreviewImage().isNull(); }));
        ASSERT_TRUE(settle());
        selectTool(EditorTool::text);
        click("captionField");
        EXPECT_EQ(store->captionColor().rgb(), c.caption.rgb()) << c.photo.name().toStdString();
        EXPECT_EQ(undoDepth(), 0);
        key(Qt::Key_Escape);
    }
    // A colour the user chose is kept.
    store->setCaptionColor(1, 0, 0, 1);
    click("captionField");
    EXPECT_EQ(store->captionColor().rgb(), QColor(Qt::red).rgb());
}
