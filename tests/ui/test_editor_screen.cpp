// SPDX-License-Identifier: GPL-3.0-or-later
// The editor screen driven with mouse events: tool tabs, history and compare controls, the saving
// trace, caption editing sessions, the Nubra help screen's language and the photo on the paper.
#include "app/draft_keeper.h"
#include "app/store_fixture.h"
#include "editor_screen_fixture.h"

#include <QDir>

using namespace tessivo;
using namespace tessivo::test;
using namespace std::chrono_literals;

namespace {

class ScreenTest : public EditorScreenTest {
protected:
    // Writes the window for a look when TESSIVO_SCREENSHOTS names a folder.
    void keepScreenshot(const QString& name) {
        const QString folder = qEnvironmentVariable("TESSIVO_SCREENSHOTS");
        if (!folder.isEmpty()) window->grabWindow().save(folder + "/" + name + ".png");
    }
};

}  // namespace

TEST_F(ScreenTest, TabsListTheOfferedToolsAndSelectTheTappedOne) {
    openEditor();
    // Nubra is on by default: seven tabs with nubra second.
    const QStringList seven{"entity", "nubra", "text", "stroke", "sticker", "frame", "adjust"};
    QList<double> xs;
    for (const QString& name : seven) {
        QQuickItem* tab = item("toolTab_" + name);
        ASSERT_TRUE(tab) << qPrintable(name);
        xs << tab->mapToScene({0, 0}).x();
    }
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
    EXPECT_EQ(item("toolTab_shape"), nullptr);

    click("toolTab_text");
    EXPECT_EQ(store->editorTool(), EditorTool::text);
    EXPECT_EQ(item("toolTitle")->property("text").toString(), qtTrId("editor.tool.text"));
    click("toolTab_sticker");
    EXPECT_EQ(store->editorTool(), EditorTool::sticker);
    EXPECT_EQ(item("toolTitle")->property("text").toString(), qtTrId("editor.tool.sticker"));

    // The shape tool has no tab; it shows the subject panel.
    selectTool(EditorTool::shape);
    EXPECT_TRUE(item("shapeRow"));
    EXPECT_EQ(item("toolTitle")->property("text").toString(), qtTrId("editor.tool.colourRange"));
}

// Going back asks to retake only a camera photo; an opened photo is left.
TEST_F(ScreenTest, BackAsksToRetakeACameraPhotoAndToLeaveAnOpenedOne) {
    openEditor();
    for (const bool fromCamera : {false, true}) {
        SCOPED_TRACE(fromCamera);
        store->acceptPhoto(gradientPhoto(800, 600), fromCamera);
        ASSERT_TRUE(waitUntil([&] { return store->isEditorReady(); }));
        store->openEditor();
        ASSERT_TRUE(waitUntil([&] { return item("backButton") != nullptr; }));
        spin(50ms);
        click("backButton");
        QQuickItem* prompt = item("retakePrompt");
        ASSERT_TRUE(prompt && prompt->property("shown").toBool());
        EXPECT_EQ(prompt->property("title").toString(), qtTrId(fromCamera ? "editor.alert.retake.title" : "editor.alert.leave.title"));
        EXPECT_EQ(prompt->property("confirmText").toString(),
                  qtTrId(fromCamera ? "editor.alert.retake.confirm" : "editor.alert.leave.confirm"));
        click("promptCancel");
        EXPECT_FALSE(prompt->property("shown").toBool());
    }
}

TEST_F(ScreenTest, WithoutNubraSixTabs) {
    openEditor();
    StoreTestAccess::setNubraEnabled(*store, false);
    // The removed tab's item goes with the next deferred deletion.
    EXPECT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return item("toolTab_nubra") == nullptr;
    }));
    for (const QString& name : QStringList{"entity", "text", "stroke", "sticker", "frame", "adjust"})
        EXPECT_TRUE(item("toolTab_" + name)) << qPrintable(name);
    StoreTestAccess::setNubraEnabled(*store, true);
    spin(50ms);
    EXPECT_TRUE(item("toolTab_nubra"));
}

TEST_F(ScreenTest, HistoryButtonsFollowTheStacks) {
    openEditor();
    QQuickItem* undo = item("undoButton");
    QQuickItem* redo = item("redoButton");
    ASSERT_TRUE(undo && redo);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    click("undoButton");  // inert
    EXPECT_EQ(undoDepth(), 0);

    store->selectFrame(PhotoFrameStyle::frame2);
    spin(20ms);
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    click("undoButton");
    EXPECT_EQ(store->selectedFrameStyle(), PhotoFrameStyle::none);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(redo->isEnabled());
    click("redoButton");
    EXPECT_EQ(store->selectedFrameStyle(), PhotoFrameStyle::frame2);
}

TEST_F(ScreenTest, CompareTogglesTheUneditedPhotoAndRequestsAPreview) {
    openEditor();
    QSignalSpy renders(store.get(), &TessivoStore::editorPreviewRenderStarted);
    click("compareButton");
    EXPECT_TRUE(store->showOriginalImage());
    EXPECT_TRUE(waitUntil([&] { return renders.count() >= 1; }));
    ASSERT_TRUE(settle());
    click("compareButton");
    EXPECT_FALSE(store->showOriginalImage());
    EXPECT_TRUE(waitUntil([&] { return renders.count() >= 2; }));
}

TEST_F(ScreenTest, SavingTraceCompletesAndTheSaveLandsInTheLibrary) {
    openEditor();
    QQuickItem* trace = item("savingTrace");
    ASSERT_TRUE(trace);
    click("saveButton");
    EXPECT_TRUE(store->isSavingImage());
    EXPECT_TRUE(trace->isVisible());
    // The top bar, panel and paper controls are hidden while saving.
    EXPECT_FALSE(item("toolPanel")->isVisible());
    EXPECT_FALSE(item("historyControls")->isVisible());
    // A linear 1.8 s trace from 0 to 1.
    QObject* animation = screen()->findChild<QObject*>("savingTraceAnimation");
    ASSERT_TRUE(animation);
    EXPECT_EQ(animation->property("duration").toInt(), 1800);
    EXPECT_DOUBLE_EQ(animation->property("from").toDouble(), 0);
    EXPECT_DOUBLE_EQ(animation->property("to").toDouble(), 1);
    EXPECT_TRUE(waitUntil([&] { return screen()->property("saveProgress").toDouble() > 0; }));
    // The save lasts at least as long as the trace; afterwards the trace is back at 0.
    EXPECT_TRUE(waitUntil([&] { return !store->isSavingImage(); }, 20s));
    if (screen()) {
        EXPECT_DOUBLE_EQ(screen()->property("saveProgress").toDouble(), 0);
    }
    EXPECT_EQ(QDir(dir.filePath("library")).entryList(QDir::Files).size(), 1);
}

// Answers a brushed stroke with a subject whose mask comes at another size than the automatic
// subjects' (64 × 48), as the two models give them.
class BrushRecognizer : public SubjectRecognizer {
public:
    QList<DetectedSubject> recognizeSubjects(const QImage&, const CancellationToken&) override { return {}; }
    std::optional<DetectedSubject> identifySubjectAtPoints(const QImage&, const QList<QPointF>&, const CancellationToken&) override {
        DetectedSubject brushed;
        brushed.mask = discMask(400, 300, 300, 150, 50);  // right of the middle
        brushed.bounds = QRectF(0.625, 0.333, 0.25, 0.333);
        brushed.thumbnail = solidImage(32, 32, Qt::blue);
        return brushed;
    }
};

// A subject added with the brush beside the automatic one is in colour with it, on the paper and in
// the saved photo.
TEST_F(ScreenTest, BrushedSubjectBesideTheAutomaticOneIsInColour) {
    // The automatic subject on the left, then a stroke on the right part of the photo.
    openEditor({discSubject(16, 24, 8)});
    store->setSubjectRecognizer(std::make_shared<BrushRecognizer>());
    ASSERT_TRUE(waitUntil([&] { return store->selectedSubjectIDs().size() == 1 && store->hasSubjectMask(); }));
    ASSERT_TRUE(settle());
    QQuickItem* photo = item("editorPhoto");
    ASSERT_TRUE(photo);
    const QPointF from = photo->mapToScene({photo->width() * 0.72, photo->height() * 0.45});
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from.toPoint());
    for (int i = 1; i <= 6; ++i) QTest::mouseMove(window, (from + QPointF(i * 3, i * 3)).toPoint());
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, (from + QPointF(18, 18)).toPoint());
    ASSERT_TRUE(waitUntil([&] { return store->selectedSubjectIDs().size() == 2; }, 10s));
    ASSERT_TRUE(waitUntil([&] { return !StoreTestAccess::subjectOutputRenderRunning(*store); }));
    ASSERT_TRUE(settle());
    keepScreenshot("brushed_subject_in_colour");
    // Both subjects are in the union: the automatic disc on the left, the brushed one on the right.
    const QImage mask = store->subjectMask();
    ASSERT_FALSE(mask.isNull());
    EXPECT_GT(qGray(mask.pixel(mask.width() * 16 / 64, mask.height() / 2)), 128);
    EXPECT_GT(qGray(mask.pixel(mask.width() * 3 / 4, mask.height() / 2)), 128);
    const QImage preview = store->editorPreviewImage();
    EXPECT_GT(preview.pixelColor(preview.width() * 3 / 4, preview.height() / 2).hsvSaturation(), 80);
    EXPECT_LT(preview.pixelColor(preview.width() / 2, preview.height() / 10).hsvSaturation(), 20);
}

// Compare only shows the photo before the edit: a save made while it is on saves the edit.
TEST_F(ScreenTest, SavingWhileComparingSavesTheEdit) {
    openEditor({discSubject(32, 24, 10)});
    ASSERT_TRUE(waitUntil([&] { return store->hasSubjectMask(); }));
    ASSERT_TRUE(settle());
    click("compareButton");
    ASSERT_TRUE(store->showOriginalImage());
    click("saveButton");
    ASSERT_TRUE(waitUntil([&] { return !store->isSavingImage(); }, 20s));
    const QStringList files = QDir(dir.filePath("library")).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QImage saved(QDir(dir.filePath("library")).filePath(files.first()));
    ASSERT_FALSE(saved.isNull());
    // Colour keep: the subject in the middle in colour, the corner grey.
    const QColor centre = saved.pixelColor(saved.width() / 2, saved.height() / 2);
    const QColor corner = saved.pixelColor(saved.width() / 20, saved.height() / 20);
    EXPECT_GT(centre.hsvSaturation(), 80);
    EXPECT_LT(corner.hsvSaturation(), 20);
}

// Closing the window mid-edit keeps the edit; the next start offers it, and Continue opens it in
// the editor as it was.
TEST_F(ScreenTest, ClosingMidEditKeepsTheEditForTheNextStart) {
    const auto folder = std::make_shared<DraftFolder>(dir.filePath("Draft"));
    auto keeper = std::make_unique<DraftKeeper>(store.get(), folder);
    openEditor();
    selectTool(EditorTool::frame);
    store->selectFrame(PhotoFrameStyle::frame2);
    store->selectNubraStyle(NubraStyle::style3);
    ASSERT_TRUE(keeper->writeNow());  // the window closes

    // A new start of the app over the same draft folder, up to the draft prompt.
    const auto restartWithDraft = [&] {
        engine.reset();
        keeper.reset();
        makeStore();
        keeper = std::make_unique<DraftKeeper>(store.get(), folder);
        engine = std::make_unique<QQmlApplicationEngine>();
        if (!loadRootWindow(*engine, *store, nullptr, keeper.get())) return false;
        window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
        if (!QTest::qWaitForWindowExposed(window)) return false;
        keeper->lookForDraft();
        return waitUntil([&] { return item("draftPrompt") != nullptr; });
    };
    // The next start: the prompt is over the camera screen until it is answered.
    ASSERT_TRUE(restartWithDraft());
    spin(50ms);
    keepScreenshot("draft_prompt");
    // It is answered with the keys: Tab walks its two buttons only (the camera screen under it is
    // out of reach), Escape leaves it open, Enter presses the focused button.
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window, key, modifiers);
        spin(30ms);
        return window->activeFocusItem() ? window->activeFocusItem()->parentItem()->objectName().toStdString() : std::string();
    };
    EXPECT_EQ(press(Qt::Key_Tab), "draftDiscard");
    EXPECT_EQ(press(Qt::Key_Tab), "draftContinue");
    EXPECT_EQ(press(Qt::Key_Tab), "draftDiscard");
    EXPECT_EQ(press(Qt::Key_Tab, Qt::ShiftModifier), "draftContinue");
    keepScreenshot("draft_prompt_focus");
    press(Qt::Key_Escape);
    ASSERT_NE(item("draftPrompt"), nullptr);
    press(Qt::Key_Return);
    EXPECT_EQ(item("draftPrompt"), nullptr);
    EXPECT_EQ(store->stage(), AppStage::developing);
    ASSERT_TRUE(waitUntil([&] { return store->stage() == AppStage::editor; }, 10s));
    EXPECT_EQ(store->sourceImage().size(), QSize(1600, 1200));
    EXPECT_EQ(store->selectedFrameStyle(), PhotoFrameStyle::frame2);
    EXPECT_EQ(store->nubraStyle(), NubraStyle::style3);
    ASSERT_TRUE(settle());
    keepScreenshot("draft_continued");

    // Discard at a later start drops it.
    keeper->writeNow();
    ASSERT_TRUE(restartWithDraft());
    click("draftDiscard");
    EXPECT_EQ(item("draftPrompt"), nullptr);
    EXPECT_EQ(store->stage(), AppStage::camera);
    keeper->waitForIdle();
    EXPECT_EQ(folder->read().state, DraftFolder::State::none);
}

TEST_F(ScreenTest, CaptionEditingEndsOnceAndKeepsAChosenFont) {
    openEditor();
    store->setLocaleInfo(LocaleInfo{{"zh-Hans-CN"}, "CN"});
    selectTool(EditorTool::text);

    // A caption that never had text takes the first offered font, with no undo step of its own.
    click("captionField");
    ASSERT_TRUE(item("captionInput"));
    EXPECT_EQ(store->textOverlay().font, NubraTextFont::fulu);
    EXPECT_EQ(undoDepth(), 0);
    item("captionInput")->setProperty("text", "hello");
    click("captionConfirm");
    spin(50ms);
    EXPECT_EQ(item("captionInput"), nullptr);
    EXPECT_EQ(store->textOverlay().content, "hello");
    EXPECT_EQ(undoDepth(), 1);
    EXPECT_EQ(eventCount("nubra_text_edit"), 1);

    // A font the user chose stays when editing again.
    store->setCaptionFont(NubraTextFont::tape);
    const int depth = undoDepth();
    click("captionField");
    EXPECT_EQ(store->textOverlay().font, NubraTextFont::tape);
    EXPECT_EQ(undoDepth(), depth);
    // Losing focus ends the session too, once.
    item("captionInput")->setFocus(false);
    spin(50ms);
    EXPECT_EQ(item("captionConfirm"), nullptr);
    EXPECT_EQ(eventCount("nubra_text_edit"), 2);
    EXPECT_FALSE(screen()->property("isTextEditorPresented").toBool());
}

TEST_F(ScreenTest, CaptionDraftIsLimitedWhileTyping) {
    openEditor();
    selectTool(EditorTool::text);
    click("captionField");
    QQuickItem* input = item("captionInput");
    ASSERT_TRUE(input);
    // 200 family emoji, each one user-perceived character of several code points.
    QString long200;
    for (int i = 0; i < 200; ++i) long200 += QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
    input->setProperty("text", long200);
    const QString draft = screen()->property("textDraft").toString();
    EXPECT_EQ(draft, truncatedToCharacters(long200, 180));
    EXPECT_LT(draft.size(), long200.size());
}

TEST_F(ScreenTest, HelpScreenPicksItsOwnLanguage) {
    struct Case {
        QString language;
        QString expected;
        QString font;
        double headlineCentreY;
    };
    const QList<Case> cases{{"zh-MO", "zh-Hant", "LRWFZYSS", 234},
                            {"zh-Hans-CN", "zh-Hans", "fululingganhechati-Regular", 234},
                            {"ja", "en", "ReenieBeanie", 252}};
    openEditor();
    selectTool(EditorTool::nubra);
    for (const Case& c : cases) {
        store->setLocaleInfo(LocaleInfo{{c.language}, {}});
        click("nubraHelpButton");
        QQuickItem* help = item("nubraHelp");
        ASSERT_TRUE(waitUntil([&] { return help->property("item").value<QQuickItem*>() != nullptr; }));
        auto* screenItem = help->property("item").value<QQuickItem*>();
        EXPECT_EQ(screenItem->property("language").toString(), c.expected) << qPrintable(c.language);
        EXPECT_EQ(screenItem->property("fontName").toString(), c.font) << qPrintable(c.language);
        QQuickItem* headline = item("helpHeadline");
        EXPECT_NEAR(headline->y() + headline->height() / 2, c.headlineCentreY, 0.5) << qPrintable(c.language);
        click("helpClose");
        EXPECT_FALSE(screen()->property("showNubraHelp").toBool());
        ASSERT_TRUE(waitUntil([&] { return help->property("item").value<QQuickItem*>() == nullptr; }));
    }
}

TEST_F(ScreenTest, PhotoShowsThePreviewAndUploadsOnlyNewImages) {
    openEditor();
    auto* photo = item("editorPhoto");
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->property("imageRole").toString(), "preview");
    // A 4:3 photo is printed landscape in a window of its own proportions: nothing is cut off.
    const QSizeF canvas = photo->property("canvasSize").toSizeF();
    EXPECT_NEAR(photo->width() / photo->height(), 4.0 / 3, 0.01);
    EXPECT_NEAR(canvas.height(), photo->height(), 0.01);
    EXPECT_NEAR(canvas.width(), photo->width(), 0.01);
    EXPECT_NEAR(photo->property("cropOffset").toSizeF().width(), 0, 0.01);

    // Redrawing without a new image uploads nothing.
    spin(50ms);
    int uploads = 0;
    QMetaObject::invokeMethod(photo, "textureUploadCount", Q_RETURN_ARG(int, uploads));
    window->update();
    spin(100ms);
    int after = 0;
    QMetaObject::invokeMethod(photo, "textureUploadCount", Q_RETURN_ARG(int, after));
    EXPECT_EQ(after, uploads);
}
