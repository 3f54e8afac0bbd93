// SPDX-License-Identifier: GPL-3.0-or-later
// A kept draft against photos opened from the desktop, through the root window: a photo named at
// start, handed over by another launch while the draft prompt shows, dropped on the window or
// picked from the saved photos asks first (continue the draft, or put it aside and open the
// photo); drafts put aside are listed and reopened from the prompts.
#include "app/draft_keeper.h"
#include "app/photo_library.h"
#include "app/saved_edits.h"
#include "app/preferences.h"
#include "app/tessivo_store.h"
#include "test_support.h"
#include "ui/desktop/instance_channel.h"
#include "ui/desktop/photo_intake.h"
#include "ui/localization.h"
#include "ui/root_window.h"

#include <QDir>
#include <QMimeData>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using namespace tessivo;
using namespace tessivo::test;
using namespace std::chrono_literals;

namespace {

class DraftPromptTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        installTranslations(*qApp, QStringLiteral("en"));
    }
    void SetUp() override {
        preferences = std::make_unique<Preferences>(dir.filePath("prefs.ini"));
        preferences->setBool(Preferences::completedFirstCaptureKey, true);
        // The edit kept by the last run.
        EditorDraft kept{gradientPhoto(640, 480), EditorDocument{}};
        kept.document.caption.content = QStringLiteral("Keep me please");
        ASSERT_TRUE(DraftFolder(draftPath()).write(kept));
        apple = dir.filePath("apple.jpg");
        ASSERT_TRUE(solidImage(300, 200, QColor(200, 30, 30)).save(apple));
    }
    void TearDown() override {
        engine.reset();
        if (keeper) keeper->waitForIdle();
        keeper.reset();
        store.reset();
    }
    QString draftPath() const { return dir.filePath("Draft"); }
    // A start of the app: the window, and the look for the draft begun as the app's entry begins it.
    void start() {
        store = std::make_unique<TessivoStore>(TessivoStore::Dependencies{preferences.get(), nullptr});
        store->setPhotoLibrary(std::make_shared<PhotoLibrary>(dir.filePath("library")));
        keeper = std::make_unique<DraftKeeper>(store.get(), std::make_shared<DraftFolder>(draftPath()));
        engine = std::make_unique<QQmlApplicationEngine>();
        ASSERT_TRUE(loadRootWindow(*engine, *store, nullptr, keeper.get()));
        window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
        ASSERT_TRUE(window && QTest::qWaitForWindowExposed(window));
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        intake = engine->rootObjects().first()->findChild<PhotoIntake*>("photoIntake");
        ASSERT_TRUE(intake);
        keeper->lookForDraft();
    }
    QQuickItem* item(const QString& name) const { return find(window->contentItem(), name); }
    static QQuickItem* find(QQuickItem* root, const QString& name) {
        if (root->objectName() == name) return root;
        for (QQuickItem* child : root->childItems())
            if (QQuickItem* hit = find(child, name)) return hit;
        return nullptr;
    }
    void tapOn(const QString& name) {
        QQuickItem* it = item(name);
        ASSERT_TRUE(it) << qPrintable(name);
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint());
        spin(30ms);
    }
    bool inEditorWith(QSize photo) {
        return waitUntil([&] { return store->stage() == AppStage::editor && store->sourceImage().size() == photo; }, 15s);
    }
    QString setAsideCaption(int index) const {
        const QList<SetAsideDrafts::Entry> entries = keeper->setAside().list();
        if (index >= entries.size()) return {};
        const auto read = DraftFolder(QDir(keeper->setAside().directory()).filePath(entries[index].name)).read();
        return read.draft ? read.draft->document.caption.content : QString();
    }
    void keepScreenshot(const QString& name) {
        const QString folder = qEnvironmentVariable("TESSIVO_SCREENSHOTS");
        if (!folder.isEmpty()) window->grabWindow().save(folder + "/" + name + ".png");
    }
    // Drops the file on the window as a file manager would.
    void drop(const QString& path) {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        const QPointF at(196, 400);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &dropped);
        spin(30ms);
    }

    QTemporaryDir dir;
    QString apple;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<TessivoStore> store;
    std::unique_ptr<DraftKeeper> keeper;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow* window = nullptr;
    PhotoIntake* intake = nullptr;
};

}  // namespace

// `tessivo apple.jpg` with a draft waiting: nothing opens before the user answers. Open photo puts
// the draft aside (kept, listed) and opens the apple; Keep editing continues the draft and leaves
// the apple closed.
TEST_F(DraftPromptTest, AStartWithAPhotoAsksBeforeTheDraftIsReplaced) {
    for (const bool openPhoto : {true, false}) {
        SCOPED_TRACE(openPhoto ? "open the photo" : "keep editing");
        start();
        intake->openFiles({apple});  // as the app's entry does with the photos it was named
        ASSERT_TRUE(waitUntil([&] { return item("draftChoicePrompt") != nullptr; }));
        EXPECT_EQ(item("draftPrompt"), nullptr);
        EXPECT_EQ(store->stage(), AppStage::camera);
        EXPECT_TRUE(item("draftChoiceMessage")->property("text").toString().contains("apple.jpg"));
        spin(100ms);
        if (openPhoto) keepScreenshot("draft_choice_prompt");
        // Escape and taps beside the card leave it open.
        QTest::keyClick(window, Qt::Key_Escape);
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        spin(30ms);
        ASSERT_NE(item("draftChoicePrompt"), nullptr);
        EXPECT_EQ(store->stage(), AppStage::camera);

        tapOn(openPhoto ? "draftChoiceOpen" : "draftChoiceContinue");
        EXPECT_EQ(item("draftChoicePrompt"), nullptr);
        if (openPhoto) {
            ASSERT_TRUE(inEditorWith(QSize(300, 200)));
            EXPECT_EQ(setAsideCaption(0), "Keep me please");
            ASSERT_TRUE(keeper->writeNow());
            EXPECT_EQ(DraftFolder(draftPath()).read().draft->photo.size(), QSize(300, 200));
        } else {
            ASSERT_TRUE(inEditorWith(QSize(640, 480)));
            EXPECT_EQ(store->textOverlay().content, "Keep me please");
            EXPECT_TRUE(keeper->setAside().list().isEmpty());
            ASSERT_TRUE(keeper->writeNow());
        }
        TearDown();
        // The next start finds the edit the user chose to keep working on.
        if (openPhoto) {
            // Back to the draft put aside for the next round.
            ASSERT_TRUE(QDir(draftPath()).removeRecursively());
            ASSERT_TRUE(SetAsideDrafts(SetAsideDrafts::besideDraftFolder(draftPath()))
                            .moveBack(SetAsideDrafts(SetAsideDrafts::besideDraftFolder(draftPath())).list().first().name, DraftFolder(draftPath())));
        }
    }
}

// Another launch hands a photo over while "Continue editing?" shows: the prompt stays, the photo
// waits behind it and, once the draft is continued, comes with the retake question, which can
// keep the draft's edit.
TEST_F(DraftPromptTest, AHandOverWaitsBehindTheOpenPrompt) {
    start();
    ASSERT_TRUE(waitUntil([&] { return item("draftPrompt") != nullptr; }));
    InstanceChannel channel(dir.filePath("instance.socket"));
    ASSERT_EQ(channel.claim({}), InstanceChannel::Role::primary);
    QObject::connect(&channel, &InstanceChannel::photosReceived, intake, &PhotoIntake::openFiles);
    std::atomic<bool> handed{false};
    std::thread launch([&] { handed = InstanceChannel::handOver(channel.socketPath(), {apple}) == InstanceChannel::HandOver::delivered; });
    ASSERT_TRUE(waitUntil([&] { return handed.load(); }));
    launch.join();
    spin(100ms);
    EXPECT_NE(item("draftPrompt"), nullptr) << "the prompt stays";
    EXPECT_EQ(item("draftChoicePrompt"), nullptr);
    EXPECT_EQ(store->stage(), AppStage::camera);
    EXPECT_EQ(intake->waitingCount(), 1);

    tapOn("draftContinue");
    ASSERT_TRUE(inEditorWith(QSize(640, 480))) << int(store->stage()) << keeper->offered() << intake->waitingCount()
                                               << intake->hasPendingPhoto() << store->sourceImage().width();
    ASSERT_TRUE(waitUntil([&] { return item("retakePrompt") && item("retakePrompt")->property("shown").toBool(); }))
        << intake->waitingCount() << intake->hasPendingPhoto() << intake->busy();
    QQuickItem* cancel = find(item("retakePrompt"), "promptCancel");
    ASSERT_TRUE(cancel);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, cancel->mapToScene(QPointF(cancel->width() / 2, cancel->height() / 2)).toPoint());
    spin(300ms);
    EXPECT_EQ(store->stage(), AppStage::editor);
    EXPECT_EQ(store->sourceImage().size(), QSize(640, 480));
    EXPECT_EQ(store->textOverlay().content, "Keep me please");
    EXPECT_EQ(intake->waitingCount(), 0);
}

// A photo dropped on the window or picked from the saved photos while the draft waits (on the
// saved-photos screen, where the draft prompt is not shown) asks the same question.
TEST_F(DraftPromptTest, ADroppedOrPickedPhotoAsksFirst) {
    struct Case {
        const char* what;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"drop", [this] { drop(apple); }},
        {"saved photos", [this] {
             ASSERT_TRUE(waitUntil([&] { return item("historyPhoto") != nullptr; }));
             tapOn("historyPhoto");
         }},
    };
    QDir().mkpath(dir.filePath("library"));
    ASSERT_TRUE(QFile::copy(apple, dir.filePath("library/Tessivo 1.jpg")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        ASSERT_TRUE(waitUntil([&] { return !keeper->looking() && keeper->offered(); }));
        store->setStage(AppStage::history);
        spin(50ms);
        c.open();
        ASSERT_TRUE(waitUntil([&] { return item("draftChoicePrompt") != nullptr; }));
        EXPECT_NE(store->stage(), AppStage::developing);
        tapOn("draftChoiceOpen");
        ASSERT_TRUE(inEditorWith(QSize(300, 200)));
        EXPECT_EQ(setAsideCaption(0), "Keep me please");
        TearDown();
        ASSERT_TRUE(QDir(draftPath()).removeRecursively());
        SetAsideDrafts aside(SetAsideDrafts::besideDraftFolder(draftPath()));
        ASSERT_TRUE(aside.moveBack(aside.list().first().name, DraftFolder(draftPath())));
    }
}

// The drafts put aside are listed from the prompt; Open brings one back into the editor and puts
// the draft offered now aside in its place.
TEST_F(DraftPromptTest, ADraftPutAsideIsReopenedFromTheList) {
    // The kept draft goes aside; a newer one waits.
    ASSERT_TRUE(SetAsideDrafts(SetAsideDrafts::besideDraftFolder(draftPath())).putAside(DraftFolder(draftPath())));
    EditorDraft newer{gradientPhoto(400, 400), EditorDocument{}};
    newer.document.caption.content = QStringLiteral("newer");
    ASSERT_TRUE(DraftFolder(draftPath()).write(newer));
    start();
    ASSERT_TRUE(waitUntil([&] { return item("draftPromptSetAside") != nullptr && item("draftPromptSetAside")->isVisible(); }));
    spin(100ms);
    keepScreenshot("draft_prompt_set_aside_link");
    tapOn("draftPromptSetAside");
    ASSERT_TRUE(waitUntil([&] { return item("setAsideDraftOpen") != nullptr; }));
    spin(300ms);  // the thumbnail decodes
    keepScreenshot("set_aside_drafts");
    QTest::keyClick(window, Qt::Key_Escape);
    spin(30ms);
    EXPECT_EQ(item("setAsideDraftsSheet"), nullptr);
    ASSERT_NE(item("draftPrompt"), nullptr);
    tapOn("draftPromptSetAside");
    tapOn("setAsideDraftOpen");
    ASSERT_TRUE(inEditorWith(QSize(640, 480)));
    EXPECT_EQ(store->textOverlay().content, "Keep me please");
    EXPECT_EQ(setAsideCaption(0), "newer");
    EXPECT_EQ(keeper->setAside().list().size(), 1);
}

// A photo dropped while "Continue editing?" shows waits behind it too; Discard (the user's word)
// drops the draft and the photo opens.
TEST_F(DraftPromptTest, ADropWaitsBehindTheDraftPromptAndOpensOnDiscard) {
    start();
    ASSERT_TRUE(waitUntil([&] { return item("draftPrompt") != nullptr; }));
    drop(apple);
    spin(100ms);
    EXPECT_NE(item("draftPrompt"), nullptr);
    EXPECT_EQ(store->stage(), AppStage::camera);
    ASSERT_EQ(intake->waitingCount(), 1);
    tapOn("draftDiscard");
    ASSERT_TRUE(inEditorWith(QSize(300, 200)));
    EXPECT_TRUE(keeper->setAside().list().isEmpty());
}

// A saved photo opens from the saved photos as its edit: the original photo (not the print inside
// a new print) with its document, undo history starting there; saving again writes a second photo.
TEST_F(DraftPromptTest, ASavedPhotoOpensAsItsEditAndSavesAgainAsANewPhoto) {
    ASSERT_TRUE(QDir(draftPath()).removeRecursively());
    start();
    store->setSavedEdits(std::make_shared<SavedEdits>(dir.filePath("SavedEdits")));
    store->acceptPhoto(gradientPhoto(800, 600), false);
    ASSERT_TRUE(inEditorWith(QSize(800, 600)));
    store->commitCaptionText("Hello wrold");
    store->selectFrame(PhotoFrameStyle::frame2);
    const auto saveAndReturn = [&] {
        QSignalSpy finished(store.get(), &TessivoStore::saveFinished);
        store->saveEditedImage();
        return finished.wait(20000) && finished.first().first().toBool() &&
               waitUntil([&] { return store->stage() == AppStage::camera && !store->isSaveShrinking(); }, 10s);
    };
    ASSERT_TRUE(saveAndReturn());
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(65, 731));  // the library tile
    ASSERT_TRUE(waitUntil([&] { return store->stage() == AppStage::history && item("historyPhoto") != nullptr; }));
    tapOn("historyPhoto");
    ASSERT_TRUE(inEditorWith(QSize(800, 600)));
    EXPECT_EQ(store->textOverlay().content, "Hello wrold");
    EXPECT_EQ(store->selectedFrameStyle(), PhotoFrameStyle::frame2);
    EXPECT_FALSE(store->canUndo());
    spin(1500ms);
    keepScreenshot("saved_photo_reopened");
    store->commitCaptionText("Hello world");
    ASSERT_TRUE(store->canUndo());
    store->undo();
    EXPECT_EQ(store->textOverlay().content, "Hello wrold");
    store->redo();
    EXPECT_EQ(store->textOverlay().content, "Hello world");
    ASSERT_TRUE(saveAndReturn());
    const QStringList photos = QDir(dir.filePath("library")).entryList({"*.jpg", "*.png"}, QDir::Files);
    EXPECT_EQ(photos.size(), 2) << qPrintable(photos.join(", "));
}
