// SPDX-License-Identifier: GPL-3.0-or-later
// The root window as a desktop user meets it, with real key, mouse and wheel events: Space on
// Start and on the shutter, Escape on the filter tray, the wheel on the filter tray, Tab to the zoom
// badge and the filters, the saved
// photos behind the library tile (opened into the editor), the toast that says where a save went,
// the address sheet when nothing opens a link, and the window's minimum size.
#include "app/photo_library.h"
#include "app/preferences.h"
#include "app/tessivo_store.h"
#include "camera/camera_rig.h"
#include "settings_view_fixture.h"
#include "test_support.h"
#include "ui/history/saved_photo_folder.h"
#include "ui/localization.h"
#include "ui/root_window.h"
#include "ui/settings/app_links.h"

#include <QBuffer>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace tessivo;
using namespace tessivo::test;
using namespace std::chrono_literals;

namespace {

// Writes a photo file with the given modification time into the folder.
void writePhoto(const QString& folder, const QString& name, QSize size, const QDateTime& time) {
    QDir().mkpath(folder);
    const QString path = folder + "/" + name;
    ASSERT_TRUE(solidImage(size.width(), size.height(), QColor(200, 120, 40)).save(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// Writes the window for a look when TESSIVO_SCREENSHOTS names a folder.
void saveScreenshot(QQuickWindow* window, const QString& name) {
    const QString folder = qEnvironmentVariable("TESSIVO_SCREENSHOTS");
    if (!folder.isEmpty()) window->grabWindow().save(folder + "/" + name + ".png");
}

class DesktopFlowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        installTranslations(*qApp, QStringLiteral("en"));
    }
    void load(bool completedFirstCapture = true) {
        preferences = std::make_unique<Preferences>(dir.filePath("prefs.ini"));
        preferences->setBool(Preferences::completedFirstCaptureKey, completedFirstCapture);
        store = std::make_unique<TessivoStore>(TessivoStore::Dependencies{preferences.get(), nullptr});
        store->setPhotoLibrary(std::make_shared<PhotoLibrary>(libraryFolder()));
        camera = std::make_unique<CameraController>(rig.factory(), rig.clock);
        engine = std::make_unique<QQmlApplicationEngine>();
        ASSERT_TRUE(loadRootWindow(*engine, *store, camera.get()));
        window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
        ASSERT_TRUE(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // Keys reach the window's shortcuts only while it is the focus window.
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    void TearDown() override {
        engine.reset();  // the screens go before the camera they show
        camera.reset();
    }
    QString libraryFolder() const { return dir.filePath("library"); }
    void advance(qint64 ms) { rig.advance(camera->captureService(), ms); }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window, k, modifiers);
        spin(30ms);
    }
    // The window is the design size, so design points are window points.
    void tapAt(QPointF point) {
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, point.toPoint());
        spin(30ms);
    }
    // Items by object name in the window's visual tree (what a Repeater makes included).
    QList<QQuickItem*> items(const QString& name) const {
        QList<QQuickItem*> found;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* it) {
            if (it->objectName() == name) found << it;
            for (QQuickItem* child : it->childItems()) walk(child);
        };
        walk(window->contentItem());
        return found;
    }
    QQuickItem* item(const QString& name) const {
        const QList<QQuickItem*> found = items(name);
        return found.isEmpty() ? nullptr : found.first();
    }
    void tapOn(QQuickItem* it) { tapAt(it->mapToScene(QPointF(it->width() / 2, it->height() / 2))); }
    void keepScreenshot(const QString& name) { saveScreenshot(window, name); }

    QTemporaryDir dir;
    CameraRig rig;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<TessivoStore> store;
    std::unique_ptr<CameraController> camera;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow* window = nullptr;
};

}  // namespace

TEST_F(DesktopFlowTest, SpacePressesStartThenTheShutter) {
    load(false);
    ASSERT_EQ(store->stage(), AppStage::launch);
    key(Qt::Key_Space);
    EXPECT_EQ(store->stage(), AppStage::camera);
    spin(700ms);  // the launch morph
    advance(300);
    ASSERT_TRUE(camera->isReady());
    store->setFlashMode(FlashMode::off);
    key(Qt::Key_Return);
    EXPECT_EQ(store->stage(), AppStage::developing);
}

TEST_F(DesktopFlowTest, EscapeClosesTheFilterTrayAndTheWheelScrollsIt) {
    load();
    advance(300);
    tapAt({323, 732});
    ASSERT_TRUE(store->showFilterTray());
    spin(400ms);
    // The vertical wheel scrolls the row of filters sideways.
    QQuickItem* tray = item("filterRow");
    ASSERT_TRUE(tray);
    const QPointF at = tray->mapToScene(QPointF(196, 120));
    QWheelEvent down(at, window->mapToGlobal(at), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window, &down);
    EXPECT_NEAR(tray->property("contentX").toDouble(), 144, 0.5);
    // Space does not take a photo under the open tray; Escape closes it.
    key(Qt::Key_Space);
    EXPECT_EQ(store->stage(), AppStage::camera);
    key(Qt::Key_Escape);
    EXPECT_FALSE(store->showFilterTray());
}

// Tab reaches the zoom badge, and the filters of the open tray (the row scrolls to the focused
// one); Enter presses them as a tap does.
TEST_F(DesktopFlowTest, TabReachesTheZoomBadgeAndTheFilters) {
    load();
    advance(300);
    const auto tabTo = [&](const QString& name) {
        for (int i = 0; i < 40; ++i) {
            key(Qt::Key_Tab);
            if (window->activeFocusItem() && window->activeFocusItem()->objectName() == name) return true;
        }
        return false;
    };
    camera->setZoom(2.5);
    advance(0);
    ASSERT_TRUE(tabTo("zoomBadgeArea"));
    key(Qt::Key_Return);
    advance(0);
    EXPECT_NEAR(camera->zoomFactor(), 1.0, 0.005);  // towards 0.5, which this camera has not: 1

    tapAt({323, 732});
    ASSERT_TRUE(store->showFilterTray());
    spin(400ms);
    QQuickItem* row = item("filterRow");
    ASSERT_TRUE(row);
    ASSERT_TRUE(tabTo("filterKey_11"));
    const QQuickItem* last = window->activeFocusItem();
    const QRectF shown = row->mapRectToScene(row->boundingRect());
    EXPECT_TRUE(shown.contains(last->mapRectToScene(last->boundingRect()))) << "scrolled to the last filter";
    keepScreenshot("filter_focus_ring");
    key(Qt::Key_Space);
    EXPECT_EQ(int(store->selectedFilter()), 11);
    EXPECT_EQ(store->stage(), AppStage::camera);
    key(Qt::Key_Escape);
    EXPECT_FALSE(store->showFilterTray());
}

TEST_F(DesktopFlowTest, SavedPhotosAreListedNewestFirstAndOpenInTheEditor) {
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime older = now.addDays(-3);
    writePhoto(libraryFolder(), "Tessivo older.jpg", {400, 300}, older);
    writePhoto(libraryFolder(), "Tessivo newer a.jpg", {300, 400}, now.addSecs(-60));
    writePhoto(libraryFolder(), "Tessivo newer b.png", {320, 200}, now);
    {
        QFile notes(libraryFolder() + "/notes.txt");  // not a photo: skipped
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("shopping list");
    }
    load();
    // After a restart the library tile shows the newest saved photo, not the generic artwork.
    QQuickItem* tileThumbnail = item("savedFileThumbnail");
    ASSERT_TRUE(tileThumbnail);
    EXPECT_EQ(tileThumbnail->property("source").toUrl(), QUrl::fromLocalFile(libraryFolder() + "/Tessivo newer b.png"));
    // The library tile opens the saved photos.
    tapAt({65.5, 731});
    ASSERT_EQ(store->stage(), AppStage::history);
    spin(300ms);
    keepScreenshot("history");
    // Two days, newest first, each under its real date.
    const QList<QQuickItem*> dates = items("historyDate");
    ASSERT_EQ(dates.size(), 2);
    QStringList texts;
    for (QQuickItem* d : dates) texts << d->property("text").toString();
    EXPECT_TRUE(texts.contains(QLocale().toString(now.date(), QLocale::ShortFormat)));
    EXPECT_TRUE(texts.contains(QLocale().toString(older.date(), QLocale::ShortFormat)));
    EXPECT_LT(dates[texts.indexOf(QLocale().toString(now.date(), QLocale::ShortFormat))]->mapToScene({0, 0}).y(),
              dates[texts.indexOf(QLocale().toString(older.date(), QLocale::ShortFormat))]->mapToScene({0, 0}).y());
    EXPECT_FALSE(item("historyEmpty")->isVisible());

    const QList<SavedPhotoFolder::Photo> photos = SavedPhotoFolder::listPhotos(libraryFolder());
    ASSERT_EQ(photos.size(), 3);
    EXPECT_TRUE(photos[0].path.endsWith("newer b.png"));
    EXPECT_TRUE(photos[1].path.endsWith("newer a.jpg"));
    EXPECT_TRUE(photos[2].path.endsWith("older.jpg"));

    // The newest photo is first in the grid; a click opens it in the editor through the import.
    QList<QQuickItem*> cells = items("historyPhoto");
    ASSERT_EQ(cells.size(), 3);
    std::sort(cells.begin(), cells.end(), [](QQuickItem* a, QQuickItem* b) {
        const QPointF pa = a->mapToScene({0, 0}), pb = b->mapToScene({0, 0});
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    tapOn(cells.first());
    ASSERT_TRUE(waitUntil([&] { return !store->sourceImage().isNull(); }));
    EXPECT_EQ(store->sourceImage().size(), QSize(320, 200));
    EXPECT_EQ(store->stage(), AppStage::developing);
}

// A large library makes only the tiles in view (and a screen's worth around them), each showing its
// thumbnail; scrolling to the end makes the oldest photo's tile, which opens that photo.
TEST_F(DesktopFlowTest, ALargeLibraryMakesOnlyTheTilesInView) {
    const QDateTime now = QDateTime::currentDateTime();
    const int count = 600;
    const QByteArray tiny = [] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        solidImage(12, 16, QColor(90, 160, 220)).save(&buffer, "JPEG");
        return bytes;
    }();
    QDir().mkpath(libraryFolder());
    for (int i = 0; i < count; ++i) {
        QFile file(libraryFolder() + QStringLiteral("/Tessivo %1.jpg").arg(i, 4, 10, QChar('0')));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(tiny);
        ASSERT_TRUE(file.flush());
        // Photo 0 is the oldest; five photos a day.
        ASSERT_TRUE(file.setFileTime(now.addSecs(-60 * (count - i)).addDays(-(count - i) / 5), QFileDevice::FileModificationTime));
    }
    load();
    store->setStage(AppStage::history);
    QQuickItem* grid = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (grid = item("historyGrid")) && !items("historyPhoto").isEmpty(); }));
    const QList<QQuickItem*> made = items("historyPhoto");
    EXPECT_LT(made.size(), 100) << "tiles made for " << count << " photos";
    ASSERT_TRUE(waitUntil([&] {
        const QList<QQuickItem*> thumbnails = items("historyThumbnail");
        return !thumbnails.isEmpty() && std::all_of(thumbnails.begin(), thumbnails.end(), [](QQuickItem* t) {
            return t->property("hasImage").toBool();
        });
    }));
    keepScreenshot("history_large");

    QMetaObject::invokeMethod(grid, "positionViewAtEnd");
    QQuickItem* oldest = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QQuickItem* cell : items("historyPhoto"))
            if (cell->property("modelData").toUrl().toLocalFile().endsWith("Tessivo 0000.jpg")) oldest = cell;
        return oldest && oldest->isVisible();
    }));
    EXPECT_LT(items("historyPhoto").size(), 100);
    spin(100ms);
    tapOn(oldest);
    ASSERT_TRUE(waitUntil([&] { return !store->sourceImage().isNull(); }));
    EXPECT_EQ(store->sourceImage().size(), QSize(12, 16));
}

TEST_F(DesktopFlowTest, WithoutSavedPhotosTheHistorySaysSoAndEscapeReturns) {
    load();
    store->setStage(AppStage::history);
    spin(100ms);
    ASSERT_TRUE(item("historyEmpty"));
    EXPECT_TRUE(item("historyEmpty")->isVisible());
    EXPECT_TRUE(items("historyPhoto").isEmpty());
    key(Qt::Key_Escape);
    EXPECT_EQ(store->stage(), AppStage::camera);
}

TEST_F(DesktopFlowTest, TheWindowKeepsEveryControlUsable) {
    load();
    EXPECT_GE(window->minimumWidth(), 314);
    EXPECT_GE(window->minimumHeight(), 681);
    // At the minimum the design space is drawn at 0.8 or more.
    window->resize(window->minimumSize());
    spin(50ms);
    QQuickItem* root = window->contentItem()->childItems().first();
    EXPECT_GE(root->property("scaleFactor").toDouble(), 0.799);
}

TEST_F(DesktopFlowTest, AfterASaveTheToastNamesTheFolderAndOpensIt) {
    UrlRecorder folders;
    QDesktopServices::setUrlHandler("file", &folders, "open");
    load();
    store->acceptPhoto(gradientPhoto(800, 600), false);
    ASSERT_TRUE(waitUntil([&] { return store->isEditorReady(); }));
    store->openEditor();
    store->saveEditedImage();
    ASSERT_TRUE(waitUntil([&] { return store->stage() == AppStage::camera && !store->isSaveShrinking(); }, 20s));
    QQuickItem* toast = item("savedToast");
    ASSERT_TRUE(toast);
    ASSERT_TRUE(waitUntil([&] { return toast->property("shown").toBool() && toast->opacity() == 1; }));
    keepScreenshot("saved_toast");
    const QString text = item("savedToastText")->property("text").toString();
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(QDir::cleanPath(libraryFolder()))) || text.contains("~/")) << text.toStdString();
    tapOn(item("savedToastOpenFolder"));
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(folders.urls.size(), 1);
    EXPECT_EQ(folders.urls.first(), QUrl::fromLocalFile(libraryFolder()));
    EXPECT_FALSE(toast->property("shown").toBool());
    // The saved photo is behind the tile now.
    tapAt({65.5, 731});
    EXPECT_EQ(store->stage(), AppStage::history);
    EXPECT_EQ(items("historyPhoto").size(), 1);
}

namespace {

class AddressSheetTest : public SettingsViewTest {};

}  // namespace

// Whether a few turns of Tab all land on controls of `overlay` (none on the screen under it).
static bool tabStaysIn(QQuickWindow* window, QQuickItem* overlay) {
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(window, Qt::Key_Tab);
        bool inside = false;
        for (QQuickItem* p = window->activeFocusItem(); p && !inside; p = p->parentItem()) inside = p == overlay;
        if (!inside) return false;
    }
    return true;
}

TEST_F(AddressSheetTest, AnAddressNothingOpensIsShownWithACopyButton) {
    // Nothing handles these schemes (the offscreen platform opens nothing).
    for (const char* scheme : {"https", "mailto"}) QDesktopServices::unsetUrlHandler(scheme);
    load(AppStage::settings);
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    struct Case {
        const char* row;
        QString address;
    };
    for (const Case& c : {Case{"supportRow", AppLinks::supportAddress()}, Case{"privacyRow", AppLinks::privacyAddress()}}) {
        tapOn(item(c.row));
        spin(250ms);
        QQuickItem* sheet = item("addressSheet");
        ASSERT_TRUE(sheet);
        EXPECT_TRUE(sheet->property("shown").toBool()) << c.row;
        EXPECT_EQ(item("addressText")->property("text").toString(), c.address);
        if (QString(c.row) == "supportRow") {
            // Copy puts the address on the clipboard.
            tapOn(item("addressCopyButton"));
            EXPECT_EQ(QGuiApplication::clipboard()->text(), c.address);
            spin(250ms);
            saveScreenshot(window, "address_sheet");
            EXPECT_TRUE(tabStaysIn(window, sheet));
            QTest::keyClick(window, Qt::Key_Escape);
        } else {
            tapOn(item("addressCloseButton"));
        }
        spin(50ms);
        EXPECT_FALSE(sheet->property("shown").toBool()) << c.row;
    }
    // "Write an email" without a mail program: the sheet closes and the mail address is shown.
    tapOn(item("contactRow"));
    spin(500ms);
    EXPECT_TRUE(tabStaysIn(window, item("contactFeedbackSheet")));
    tapOn(item("feedbackSubmitButton"));
    spin(300ms);
    EXPECT_TRUE(item("addressSheet")->property("shown").toBool());
    EXPECT_EQ(item("addressText")->property("text").toString(), AppLinks::feedbackMailbox());
}


TEST(NoCameraTest, TheViewportSaysSoAndOffersAPhoto) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    installTranslations(*qApp, QStringLiteral("en"));
    QTemporaryDir dir;
    Preferences preferences(dir.filePath("prefs.ini"));
    preferences.setBool(Preferences::completedFirstCaptureKey, true);
    TessivoStore store(TessivoStore::Dependencies{&preferences, nullptr});
    store.setPhotoLibrary(std::make_shared<PhotoLibrary>(dir.filePath("library")));
    QQmlApplicationEngine engine;
    // Without a camera controller the window gets one whose camera is missing.
    ASSERT_TRUE(loadRootWindow(engine, store));
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    ASSERT_TRUE(window && QTest::qWaitForWindowExposed(window));
    QQuickItem* message = window->findChild<QQuickItem*>("noCameraMessage");
    ASSERT_TRUE(message);
    ASSERT_TRUE(waitUntil([&] { return message->isVisible(); }));
    EXPECT_TRUE(window->findChild<QQuickItem*>("noCameraOpenPhoto")->isVisible());
    // Plain words on the dark page, no artwork that passes for a live picture: the middle of the
    // viewport is dark.
    const QImage shot = window->grabWindow();
    saveScreenshot(window, "no_camera");
    EXPECT_LT(qGray(shot.pixel(196, 140)), 60);
}

TEST_F(DesktopFlowTest, TheCameraSwitchIsInertWithOneCamera) {
    for (const int cameras : {1, 2}) {
        rig.options.cameraCount = cameras;
        load();
        advance(300);
        ASSERT_TRUE(camera->isReady());
        QQuickItem* control = item("cameraSwitch");
        ASSERT_TRUE(control);
        EXPECT_EQ(control->property("usable").toBool(), cameras > 1) << cameras;
        EXPECT_LT(control->opacity(), cameras > 1 ? 1.01 : 0.6) << cameras;
        tapOn(control);
        EXPECT_EQ(camera->isSwitchingCamera(), cameras > 1) << cameras;
        TearDown();
    }
}
