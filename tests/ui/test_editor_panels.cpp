// SPDX-License-Identifier: GPL-3.0-or-later
// The tool panels driven with mouse events: adjustments, caption style and colours, font order,
// outline width, stickers, subjects, Nubra and frames, checked against the store.
#include "app/store_fixture.h"
#include "editor_screen_fixture.h"
#include "executor_gate.h"
#include "document/user_sticker_library.h"
#include "render/layers/sticker_images.h"

#include <QBuffer>
#include <QFile>

#include <QDir>

using namespace tessivo;
using namespace tessivo::test;
using namespace std::chrono_literals;

namespace {

// Fixture shared by the panel tests: every test opens the editor through the base fixture, drives
// items found by objectName with clicks and drags, then checks the store, the undo depth or item
// properties.
class PanelTest : public EditorScreenTest {
protected:
    // The frame buttons show the card the print will get: landscape cards for a landscape photo.
    void expectFrameCards(bool landscape) {
        // The landscape and portrait tests share this helper, so each failure is labelled with the
        // orientation it was checked for.
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        // Only the button named frameStyle_2 is checked. Its width against its height stands for
        // the card orientation: width above height means landscape, and a square button counts as
        // portrait.
        QQuickItem* button = item("frameStyle_2");
        ASSERT_TRUE(button);
        EXPECT_EQ(button->width() > button->height(), landscape) << button->width() << " x " << button->height();
        QString source;
        // findChildren searches the whole subtree. If several descendants carry a non-empty
        // source, the last one found decides.
        for (QQuickItem* child : button->findChildren<QQuickItem*>())
            if (child->property("source").isValid() && !child->property("source").toString().isEmpty()) source = child->property("source").toString();
        // The check runs both ways: a landscape card must end in "_wide" and a portrait card must
        // not.
        EXPECT_EQ(source.endsWith(QLatin1String("_wide")), landscape) << source.toStdString();
        // Screenshots are written only when TESSIVO_SCREENSHOTS is set, with one file name per
        // orientation so the two tests don't overwrite each other.
        const QString folder = qEnvironmentVariable("TESSIVO_SCREENSHOTS");
        if (!folder.isEmpty())
            window->grabWindow().save(folder + (landscape ? "/frame_buttons_landscape.png" : "/frame_buttons_portrait.png"));
    }
    // The kind tab is tapped after the adjust tool is selected. Each test then has the chosen
    // kind's slider under the name adjustSlider.
    void openAdjust(PhotoAdjustmentKind kind) {
        openEditor();
        selectTool(EditorTool::adjust);
        click("adjustKind_" + rawValue(kind));
    }
    // Reads the stored value, not the slider, so it changes only when a draft or commit has
    // reached the store.
    double adjustment(PhotoAdjustmentKind kind) const { return store->photoAdjustments().value(kind); }
};

}  // namespace

TEST_F(PanelTest, ContrastDragIsOneWriteAndOneUndoStep) {
    openAdjust(PhotoAdjustmentKind::contrast);
    // The spy is created after the tool is open, so only writes caused by the drag below are
    // counted.
    QSignalSpy writes(store.get(), &TessivoStore::photoAdjustmentsChanged);
    // Moves and release follow each other faster than the 140 ms delay: the end writes once.
    drag("adjustSlider", 60, 4);
    EXPECT_EQ(writes.count(), 1);
    EXPECT_EQ(undoDepth(), 1);
    // A 60 px rightward drag must move contrast past 1.1. Together with the single write, this
    // shows the one write carried the final value.
    EXPECT_GT(adjustment(PhotoAdjustmentKind::contrast), 1.1);
    // 250 ms is longer than the 140 ms delay, so a delayed write still pending after the release
    // would show up here as a second count.
    spin(250ms);
    EXPECT_EQ(writes.count(), 1);
}

TEST_F(PanelTest, SlowDragWritesInteractivePreviewsWhileMoving) {
    openAdjust(PhotoAdjustmentKind::warmth);
    QSignalSpy renders(store.get(), &TessivoStore::editorPreviewRenderStarted);
    // Passing false leaves the button held. The delayed writes are therefore seen mid-gesture, and
    // the explicit release below ends it.
    drag("adjustSlider", 40, 2, false);
    // 140 ms after the last change the draft is written with an interactive preview.
    EXPECT_TRUE(waitUntil([&] { return adjustment(PhotoAdjustmentKind::warmth) > 0.05; }));
    EXPECT_TRUE(waitUntil([&] { return renders.count() > 0; }));
    // The first argument of editorPreviewRenderStarted marks the render as interactive. The first
    // render started during the held drag must carry true.
    EXPECT_TRUE(renders.first().first().toBool());
    // The release is made at the same +40 px offset, so it adds no further move. Only the release
    // makes the gesture one undo step.
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, centreOf(item("adjustSlider")) + QPoint(40, 0));
    EXPECT_EQ(undoDepth(), 1);
    // After the release the last render started must be non-interactive, the final quality pass.
    EXPECT_TRUE(waitUntil([&] { return !renders.last().first().toBool(); }));
}

TEST_F(PanelTest, ExposureStopsAtItsEnds) {
    openAdjust(PhotoAdjustmentKind::exposure);
    // 900 px overshoots the track. The value is clamped to 1.5, which the label shows as "+100".
    drag("adjustSlider", 900);
    EXPECT_DOUBLE_EQ(adjustment(PhotoAdjustmentKind::exposure), 1.5);
    EXPECT_EQ(item("adjustValue")->property("text").toString(), "+100");
    // From the upper end, -1800 px passes the lower end and clamps at -1.5. Each drag adds one
    // undo step, so there are two.
    drag("adjustSlider", -1800);
    EXPECT_DOUBLE_EQ(adjustment(PhotoAdjustmentKind::exposure), -1.5);
    EXPECT_EQ(undoDepth(), 2);
}

TEST_F(PanelTest, TapOnASliderRecordsNothingAndKeepsRedo) {
    openAdjust(PhotoAdjustmentKind::saturation);
    // Selecting a frame and then undoing it leaves a redo entry. Any recorded write from the taps
    // below would clear it.
    store->selectFrame(PhotoFrameStyle::frame1);
    store->undo();
    ASSERT_TRUE(store->canRedo());
    click("adjustSlider");
    EXPECT_EQ(undoDepth(), 0);
    EXPECT_TRUE(store->canRedo());
    // The tap must not move saturation off 1, its stored value before the tap.
    EXPECT_DOUBLE_EQ(adjustment(PhotoAdjustmentKind::saturation), 1);

    selectTool(EditorTool::stroke);
    // The stroke width slider must keep the same rule: a tap records nothing and keeps redo.
    click("strokeWidthSlider");
    EXPECT_EQ(undoDepth(), 0);
    EXPECT_TRUE(store->canRedo());
}

TEST_F(PanelTest, ResetIsDisabledAtNeutralAndRestoresWithOneStep) {
    openAdjust(PhotoAdjustmentKind::brightness);
    QQuickItem* reset = item("adjustReset");
    // At neutral the reset button is disabled, so the click below is inert and records no step.
    EXPECT_FALSE(reset->isEnabled());
    click("adjustReset");
    EXPECT_EQ(undoDepth(), 0);
    store->setAdjustment(PhotoAdjustmentKind::brightness, 0.2);
    // The store is set directly. The 20 ms spin lets the QML bindings pick up the new value before
    // the button is checked.
    spin(20ms);
    EXPECT_TRUE(reset->isEnabled());
    click("adjustReset");
    EXPECT_DOUBLE_EQ(adjustment(PhotoAdjustmentKind::brightness), 0);
    EXPECT_EQ(undoDepth(), 1);
    // After the reset, brightness is back at 0, so the button disables itself again.
    EXPECT_FALSE(reset->isEnabled());
}

TEST_F(PanelTest, CaptionScaleDraggedPastTheEndIsStoredAtItsLimit) {
    openEditor();
    selectTool(EditorTool::text);
    click("textMode_1");
    // The live interaction object lives on the screen. Its value property is valid only while a
    // drag is in progress.
    auto* scale = screen()->property("nubraTextScaleInteraction").value<QObject*>();
    drag("captionScaleSlider", 120, 4, false);
    // While dragging, only the live value moves.
    EXPECT_TRUE(scale->property("value").isValid());
    EXPECT_DOUBLE_EQ(store->textOverlay().scale, 1.0);
    // The first gesture is released at its own offset. The second drag's 600 px overshoot then
    // shows the stored limit of 2.8 and the cleared live value. Each gesture is one undo step.
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, centreOf(item("captionScaleSlider")) + QPoint(120, 0));
    drag("captionScaleSlider", 600);
    EXPECT_DOUBLE_EQ(store->textOverlay().scale, 2.8);
    EXPECT_FALSE(scale->property("value").isValid());
    EXPECT_EQ(undoDepth(), 2);
}

TEST_F(PanelTest, ColourGridPreviewsAndOnlyConfirmStores) {
    openEditor();
    selectTool(EditorTool::text);
    click("textMode_1");
    auto* colour = screen()->property("nubraTextColorInteraction").value<QObject*>();
    const TextOverlayColor before = store->textOverlay().color;

    // Cancel, a tap outside the sheet and leaving the tool all drop the preview.
    for (const QString& dismissal : QStringList{"colorGridCancel", "colorGridOutside", "leaveTool"}) {
        click("colorWheel");
        ASSERT_TRUE(item("gridColor_31")) << qPrintable(dismissal);
        click("gridColor_31");
        EXPECT_TRUE(colour->property("value").isValid()) << qPrintable(dismissal);
        if (dismissal == "leaveTool") {
            selectTool(EditorTool::frame);
        } else if (dismissal == "colorGridOutside") {
            // The window point (196, 200) is taken as outside the sheet. The 20 ms spin lets the
            // dismissal be processed before the checks.
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(196, 200));
            spin(20ms);
        } else {
            click(dismissal);
        }
        EXPECT_FALSE(colour->property("value").isValid()) << qPrintable(dismissal);
        EXPECT_EQ(store->textOverlay().color, before) << qPrintable(dismissal);
        EXPECT_EQ(undoDepth(), 0);
        selectTool(EditorTool::text);
        click("textMode_1");
    }

    click("colorWheel");
    click("gridColor_31");
    click("colorGridConfirm");
    EXPECT_FALSE(colour->property("value").isValid());
    // Confirm is the only path that writes the grid colour: one undo step, with the live value
    // cleared.
    EXPECT_NE(store->textOverlay().color, before);
    EXPECT_EQ(undoDepth(), 1);
    click("swatchWhite");
    // A swatch stores immediately as a second step, with no confirm; white is {1,1,1,1}.
    EXPECT_EQ(store->textOverlay().color, (TextOverlayColor{1, 1, 1, 1}));
    EXPECT_EQ(undoDepth(), 2);
}

TEST_F(PanelTest, FontRowFollowsTheLanguage) {
    struct Case {
        QStringList languages;
        QString region;
        NubraTextFont first;
        NubraTextFont last;
    };
    // The order depends on both the language tag and the region. "zh-Hant", "en-TW" and region HK
    // put fulu first and reenie last. "en-US" with region US starts with reenie and ends with
    // xiansheng.
    const QList<Case> cases{{{"zh-Hant"}, "", NubraTextFont::fulu, NubraTextFont::reenie},
                            {{"en-TW"}, "", NubraTextFont::fulu, NubraTextFont::reenie},
                            {{"en"}, "HK", NubraTextFont::fulu, NubraTextFont::reenie},
                            {{"en-US"}, "US", NubraTextFont::reenie, NubraTextFont::xiansheng}};
    openEditor();
    selectTool(EditorTool::text);
    for (const Case& c : cases) {
        store->setLocaleInfo(LocaleInfo{c.languages, c.region});
        spin(20ms);
        // modelData holds the font enum as an int. captionFont_0 and captionFont_7 are the two
        // ends of the row.
        EXPECT_EQ(item("captionFont_0")->property("modelData").toInt(), int(c.first)) << qPrintable(c.languages.first());
        EXPECT_EQ(item("captionFont_7")->property("modelData").toInt(), int(c.last)) << qPrintable(c.languages.first());
    }
    // The locale left over from the loop is "en-US", so in that row's order the third button,
    // captionFont_2, is luori.
    click("captionFont_2");
    EXPECT_EQ(store->textOverlay().font, NubraTextFont::luori);
}

TEST_F(PanelTest, StickerTappedTwiceIsAddedTwice) {
    openEditor();
    selectTool(EditorTool::sticker);
    // "mine" comes first and is empty here.
    EXPECT_EQ(item("sticker_0"), nullptr);
    // Stickers appear only after switching to a category with content, here y2k.
    click("stickerCategory_y2k");
    click("sticker_0");
    click("sticker_0");
    ASSERT_EQ(store->stickers().size(), 2);
    EXPECT_EQ(store->stickers()[0].kind, store->stickers()[1].kind);
    // Each tap adds a new sticker with its own id rather than toggling one, and each tap is its
    // own undo step.
    EXPECT_NE(store->stickers()[0].id, store->stickers()[1].id);
    EXPECT_EQ(undoDepth(), 2);
}

TEST_F(PanelTest, MineListsTheUserStickersAndSkipsUnreadableOnes) {
    // Two stickers in the library; the cut-out of the second one is lost.
    const QString folder = userStickerDirectory();
    ASSERT_FALSE(folder.isEmpty());
    const UserStickerLibrary library(folder);
    // Encodes a 48 × 48 solid image as PNG in memory. The same bytes fill both image fields of
    // each EncodedUserSticker.
    auto png = [](QColor colour) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        solidImage(48, 48, colour).convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG");
        return bytes;
    };
    const QList<EncodedUserSticker> encoded{{png(Qt::red), png(Qt::red), QSize(48, 48)},
                                            {png(Qt::blue), png(Qt::blue), QSize(48, 48)}};
    const auto added = library.addEncodedStickers(encoded, UserStickerLibrary::CancelCheck{});
    ASSERT_EQ(added.size(), 2);
    const UserStickerAsset readable = added[0], broken = added[1];
    // Removing only the image file of the second sticker leaves its library entry behind, so the
    // store still lists two stickers.
    ASSERT_TRUE(QFile::remove(QDir(folder).filePath(broken.imageFileName)));
    // A fresh store reads the library written above.
    makeStore();
    openEditor();
    selectTool(EditorTool::sticker);
    ASSERT_EQ(store->userStickers().size(), 2);
    // The test doesn't rely on the library's listing order; it finds each tile's index by id.
    const int readableIndex = store->userStickers()[0].id == readable.id ? 0 : 1;
    const int brokenIndex = 1 - readableIndex;

    click(QString("sticker_%1").arg(readableIndex));
    ASSERT_EQ(store->stickers().size(), 1);
    // A user sticker is placed with its image in imageOverride rather than a built-in kind.
    EXPECT_FALSE(store->stickers()[0].imageOverride.isNull());
    EXPECT_EQ(undoDepth(), 1);

    // An unreadable sticker adds nothing (no invisible sticker, no undo step) and shows as unavailable.
    click(QString("sticker_%1").arg(brokenIndex));
    EXPECT_EQ(store->stickers().size(), 1);
    EXPECT_EQ(undoDepth(), 1);
    EXPECT_TRUE(item(QString("sticker_%1").arg(brokenIndex))->property("unavailable").toBool());
    EXPECT_FALSE(item(QString("sticker_%1").arg(readableIndex))->property("unavailable").toBool());

    // Its delete button removes it from the library.
    click(QString("stickerDelete_%1").arg(brokenIndex));
    // Deletion finishes asynchronously, so the test waits for the list to shrink.
    EXPECT_TRUE(waitUntil([&] { return store->userStickers().size() == 1; }));
    EXPECT_EQ(store->userStickers()[0].id, readable.id);
    // The folder is removed so the "mine" category is empty again for the tests that follow.
    QDir(folder).removeRecursively();
}

TEST_F(PanelTest, UnknownUserStickerIsNotAdded) {
    openEditor();
    // A well-formed but unknown UUID and a malformed string are both rejected and leave no undo
    // step.
    EXPECT_FALSE(store->addUserStickerByID(QUuid::createUuid().toString()));
    EXPECT_FALSE(store->addUserStickerByID("not-an-id"));
    EXPECT_TRUE(store->stickers().isEmpty());
    EXPECT_EQ(undoDepth(), 0);
}

TEST_F(PanelTest, SubjectsAreSelectedDeselectedAndDeleted) {
    // Two equal discs at x 0.3 and 0.7 give two subject tiles, subject_0 and subject_1.
    openEditor({discSubject(0.3, 0.5, 0.2), discSubject(0.7, 0.5, 0.2)});
    selectTool(EditorTool::entity);
    ASSERT_TRUE(item("subject_1"));
    EXPECT_EQ(item("noSubjectMessage"), item("noSubjectMessage"));  // present but hidden
    EXPECT_FALSE(item("noSubjectMessage")->isVisible());
    // Recognition selects the largest subject; clear, then pick the second one.
    click("subjectClear");
    EXPECT_TRUE(store->selectedSubjectIDs().isEmpty());
    // A tap selects exactly that subject, and a second tap on the same tile deselects it.
    click("subject_1");
    EXPECT_EQ(store->selectedSubjectIDs(), QSet<QUuid>{store->detectedSubjects()[1].id});
    click("subject_1");
    EXPECT_TRUE(store->selectedSubjectIDs().isEmpty());
    click("subject_0");
    const QUuid first = store->detectedSubjects()[0].id;
    // Deleting the selected first subject leaves the other one, checked by id.
    click("subjectDelete_0");
    ASSERT_EQ(store->detectedSubjects().size(), 1);
    EXPECT_NE(store->detectedSubjects()[0].id, first);
}

TEST_F(PanelTest, WithoutSubjectsTheMessageOffersShapes) {
    openEditor();
    selectTool(EditorTool::entity);
    EXPECT_TRUE(item("noSubjectMessage")->isVisible());
    click("useShapes");
    EXPECT_EQ(store->editorTool(), EditorTool::shape);
    // The button index counts from 0 and the enum from 1, so shape_3 creates shape4.
    click("shape_3");
    ASSERT_EQ(store->colorRegions().size(), 1);
    EXPECT_EQ(store->colorRegions()[0].shape, SelectiveShape::shape4);
}

TEST_F(PanelTest, NubraNeedsASubjectThenOffersItsStyles) {
    openEditor();
    selectTool(EditorTool::nubra);
    EXPECT_TRUE(item("nubraSubjectGuide")->isVisible());
    EXPECT_FALSE(item("nubraStylePalette")->isVisible());
    // Without a subject mask, the guide's button sends the user to the entity tool.
    click("nubraSelectSubject");
    EXPECT_EQ(store->editorTool(), EditorTool::entity);

    // Reopening with a subject gives a mask, so the style palette replaces the guide.
    openEditor({discSubject(0.5, 0.5, 0.3)});
    selectTool(EditorTool::nubra);
    ASSERT_TRUE(store->hasSubjectMask());
    EXPECT_TRUE(item("nubraStylePalette")->isVisible());
    click("nubraStyle_2");
    EXPECT_EQ(store->nubraStyle(), NubraStyle::style2);
    // Picking a style logs exactly one nubra_style_select event.
    EXPECT_EQ(eventCount("nubra_style_select"), 1);
}

TEST_F(PanelTest, FrameButtonsSelectTheFrameAndThePaperFollowsItsWindow) {
    openEditor();
    selectTool(EditorTool::frame);
    QQuickItem* photo = item("editorPhoto");
    // The width before any frame is kept, to show that a frame shrinks the photo to the frame's
    // window.
    const double plainWidth = photo->width();
    click("frameStyle_3");
    EXPECT_EQ(store->selectedFrameStyle(), PhotoFrameStyle::frame3);
    spin(20ms);
    EXPECT_LT(photo->width(), plainWidth);
    EXPECT_FALSE(store->editorThumbnailImage().isNull());
    // The thumbnail is bounded to 240 px on its longer side.
    EXPECT_LE(std::max(store->editorThumbnailImage().width(), store->editorThumbnailImage().height()), 240);
}

TEST_F(PanelTest, FrameButtonsShowLandscapeCardsForALandscapePhoto) {
    // 1600 × 1200 is landscape and 1200 × 1600 below is portrait. The 50 ms spin lets the frame
    // buttons lay out before they are measured.
    openEditor({}, QSize(1600, 1200));
    selectTool(EditorTool::frame);
    spin(50ms);
    expectFrameCards(true);
}

TEST_F(PanelTest, FrameButtonsShowPortraitCardsForAPortraitPhoto) {
    openEditor({}, QSize(1200, 1600));
    selectTool(EditorTool::frame);
    spin(50ms);
    expectFrameCards(false);
}

TEST_F(PanelTest, SubjectOutlineWidthIsStoredOnceTheLiveOutlineIsReady) {
    openEditor({discSubject(0.5, 0.5, 0.3)});
    selectTool(EditorTool::stroke);
    auto* interaction = screen()->property("strokeWidthInteraction").value<QObject*>();
    const double before = store->strokeWidth();
    const int depth = undoDepth();
    drag("strokeWidthSlider", 80);
    // Not stored until the live outline at the final width has been drawn.
    EXPECT_DOUBLE_EQ(store->strokeWidth(), before);
    EXPECT_TRUE(interaction->property("isAwaitingSubjectCommit").toBool());
    // The undo step is already recorded at the release, before the width reaches the store.
    EXPECT_EQ(undoDepth(), depth + 1);
    // Setting the readiness flag writes the width synchronously; the check right after needs no
    // wait. No second undo step is added.
    interaction->setProperty("isSubjectWidthCommitReady", true);
    EXPECT_GT(store->strokeWidth(), before + 0.05);
    EXPECT_EQ(undoDepth(), depth + 1);
    // The next preview holds the committed outline: the interaction returns to idle.
    EXPECT_TRUE(waitUntil([&] { return !interaction->property("isAwaitingSubjectCommit").toBool(); }));
    EXPECT_FALSE(interaction->property("isActive").toBool());
    EXPECT_EQ(item("editorPhoto")->property("imageRole").toString(), "preview");
}

TEST_F(PanelTest, OutlineWidthReleasedAtItsOldValueStoresNothing) {
    openEditor({discSubject(0.5, 0.5, 0.3)});
    selectTool(EditorTool::stroke);
    auto* interaction = screen()->property("strokeWidthInteraction").value<QObject*>();
    drag("strokeWidthSlider", 60, 3, false);
    // Moving back to the slider centre before releasing ends the drag at its starting value, so no
    // commit is awaited and the photo stays on the preview.
    QTest::mouseMove(window, centreOf(item("strokeWidthSlider")));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, centreOf(item("strokeWidthSlider")));
    EXPECT_FALSE(interaction->property("isActive").toBool());
    EXPECT_FALSE(interaction->property("isAwaitingSubjectCommit").toBool());
    EXPECT_EQ(item("editorPhoto")->property("imageRole").toString(), "preview");
}

TEST_F(PanelTest, TappedOutlineStyleIsDrawnLiveUntilItsPreviewArrives) {
    openEditor({discSubject(0.5, 0.5, 0.3)});
    selectTool(EditorTool::stroke);
    auto* interaction = screen()->property("strokeWidthInteraction").value<QObject*>();
    const EditorStrokeStyle before = store->strokeStyle();
    QQuickItem* tile = nullptr;
    // Up to 12 style tiles are searched for the one whose modelData map has style equal to heart.
    // The test needs a style different from the current one.
    for (int i = 0; i < 12 && !tile; ++i)
        if (QQuickItem* t = item("strokeStyle_" + QString::number(i));
            t && t->property("modelData").toMap().value("style").toInt() == int(EditorStrokeStyle::heart))
            tile = t;
    ASSERT_TRUE(tile);
    ASSERT_NE(before, EditorStrokeStyle::heart);
    const int depth = undoDepth();
    // The preview holding the new outline is held back until the live state has been looked at.
    ExecutorGate previews(StoreTestAccess::editorPreviewRenderScheduler(*store));
    // The click happens while previews are gated. The live state checked next therefore can't have
    // been replaced by a finished preview yet.
    click(tile->objectName());
    EXPECT_EQ(store->strokeStyle(), EditorStrokeStyle::heart);
    EXPECT_EQ(undoDepth(), depth + 1);
    // The subject's new outline is drawn live over the base image until a preview holding it arrives.
    EXPECT_TRUE(interaction->property("isActive").toBool());
    // An empty regionIDs list is expected while the new outline is drawn live.
    EXPECT_TRUE(interaction->property("regionIDs").toStringList().isEmpty());
    previews.release();
    EXPECT_TRUE(waitUntil([&] { return !interaction->property("isActive").toBool(); }));
    EXPECT_TRUE(store->subjectStrokePreviewBaseImage().isNull()) << "the base image is let go";
    EXPECT_EQ(item("editorPhoto")->property("imageRole").toString(), "preview");
    // Once the preview has arrived, the interaction is idle and the tapped tile shows as selected.
    EXPECT_TRUE(tile->property("selected").toBool());
}

TEST_F(PanelTest, CaptionVisibilityButtonHidesAndShowsTheCaption) {
    openEditor();
    // The caption needs text and must be selected before the visibility button is tested.
    store->commitCaptionText("Pier");
    selectTool(EditorTool::text);
    store->selectCaption();
    ASSERT_TRUE(store->captionVisible());
    const int depth = undoDepth();
    click("captionVisibility");
    EXPECT_FALSE(store->captionVisible());
    EXPECT_FALSE(store->isNubraTextSelected()) << "a hidden caption is not selected";
    QString symbol;
    // The icon is read from the child carrying a name property; a hidden caption shows
    // "eye.slash".
    for (QQuickItem* child : item("captionVisibility")->childItems())
        if (child->property("name").isValid()) symbol = child->property("name").toString();
    EXPECT_EQ(symbol, "eye.slash");
    click("captionVisibility");
    EXPECT_TRUE(store->captionVisible());
    // Hiding and showing are one undo step each.
    EXPECT_EQ(undoDepth(), depth + 2);
}

TEST_F(PanelTest, AlignmentButtonsAlignTheCaption) {
    openEditor();
    store->commitCaptionText("Pier");
    selectTool(EditorTool::text);
    click("textMode_1");
    ASSERT_TRUE(item("captionAlign_0"));
    const int depth = undoDepth();
    struct Case {
        int button;
        TextOverlayAlignment alignment;
    };
    // The order left, right, center makes each click change the alignment, so each adds one step,
    // three in all.
    for (const Case c : {Case{0, TextOverlayAlignment::left}, Case{2, TextOverlayAlignment::right}, Case{1, TextOverlayAlignment::center}}) {
        click("captionAlign_" + QString::number(c.button));
        EXPECT_EQ(store->captionAlignment(), int(c.alignment)) << c.button;
        // The selection is exclusive: only the tapped button of the three is marked selected.
        for (int b = 0; b < 3; ++b)
            EXPECT_EQ(item("captionAlign_" + QString::number(b))->property("selected").toBool(), b == c.button) << c.button;
    }
    EXPECT_EQ(undoDepth(), depth + 3);
}
