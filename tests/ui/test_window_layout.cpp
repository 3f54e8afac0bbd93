// SPDX-License-Identifier: GPL-3.0-or-later
// The layout that follows the window, driven with real mouse, wheel and key events at landscape
// and portrait sizes: in a wide window the camera's live picture and the editor's print fill the
// height beside a column of controls, in a tall one the phone layout stays; every control lies in
// the window and off the photo, and the print's preview is as sharp as its size on screen. The
// saved photos and the settings take the whole window, the Nubra help and the caption's dimming
// cover it, and the saved print flies from the print as it was shown.
#include "camera_screen_fixture.h"
#include "editor_screen_fixture.h"
#include "app/photo_library.h"
#include "ui/localization.h"

#include <QDir>
#include <QFile>
#include <limits>

#include <QWheelEvent>

using namespace std::chrono_literals;

namespace tessivo::test {
namespace {

struct WindowCase {
    QSize size;
    bool wide;  // the photo fills the height beside the controls
};
// Landscape desktop sizes, a tall window and the least size (315 × 682).
const WindowCase windowCases[] = {
    {{1600, 1000}, true},
    {{1280, 720}, true},
    {{900, 1200}, false},
    {{315, 682}, false},
};

std::string describe(const WindowCase& c) { return std::to_string(c.size.width()) + "x" + std::to_string(c.size.height()); }

QRectF sceneRect(const QQuickItem* it) { return it->mapRectToScene(QRectF(0, 0, it->width(), it->height())); }

// True when `inner` lies in `outer`, half a pixel of rounding allowed.
bool inside(const QRectF& inner, const QRectF& outer) { return outer.adjusted(-0.5, -0.5, 0.5, 0.5).contains(inner); }

// Overlap of two rectangles beyond half a pixel.
bool overlaps(const QRectF& a, const QRectF& b) { return a.adjusted(0.5, 0.5, -0.5, -0.5).intersects(b.adjusted(0.5, 0.5, -0.5, -0.5)); }

// Each named item lies in `bounds` and overlaps none of the others.
void expectInsideAndApart(const QList<std::pair<const char*, QQuickItem*>>& named, const QRectF& bounds) {
    QList<std::pair<const char*, QRectF>> placed;
    for (const auto& [name, it] : named) {
        ASSERT_TRUE(it) << name;
        const QRectF r = sceneRect(it);
        EXPECT_TRUE(inside(r, bounds)) << name << " at " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        for (const auto& [otherName, other] : placed) EXPECT_FALSE(overlaps(r, other)) << name << " over " << otherName;
        placed.append({name, r});
    }
}

// Writes the window for a look when TESSIVO_SCREENSHOTS names a folder.
void keepShot(QQuickWindow* window, const QString& name) {
    const QString folder = qEnvironmentVariable("TESSIVO_SCREENSHOTS");
    if (!folder.isEmpty()) window->grabWindow().save(folder + "/" + name + ".png");
}

void wheelAt(QQuickWindow* window, QQuickItem* it, QPoint angleDelta) {
    const QPointF at = it->mapToScene(QPointF(it->width() / 2, it->height() / 2));
    QWheelEvent event(at, window->mapToGlobal(at), QPoint(), angleDelta, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window, &event);
}

class EditorLayoutTest : public EditorScreenTest {
protected:
    void SetUp() override {
        EditorScreenTest::SetUp();
        installTranslations(*qApp, QStringLiteral("en"));
    }
    // The editor in an active window (keys reach it).
    void openActiveEditor() {
        openEditor();
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    void resizeTo(QSize size) {
        window->resize(size);
        ASSERT_TRUE(waitUntil([&] { return window->size() == size.expandedTo(window->minimumSize()); }));
        spin(100ms);
        ASSERT_TRUE(settle());
    }
};


// The print or the live picture: at least 60 % of a wide window's height; a tall window keeps the
// phone layout, where it is less.
void expectStageHeight(const QRectF& stage, const QRectF& bounds, bool wide) {
    if (wide) {
        EXPECT_GE(stage.height(), 0.6 * bounds.height());
    } else {
        EXPECT_LT(stage.height(), 0.6 * bounds.height()) << "a tall window keeps the phone layout";
    }
}

TEST_F(EditorLayoutTest, ThePrintFillsAWideWindowsHeightAndEveryControlLiesInTheWindowOffThePrint) {
    ASSERT_NO_FATAL_FAILURE(openActiveEditor());
    for (const WindowCase& c : windowCases) {
        SCOPED_TRACE(describe(c));
        resizeTo(c.size);
        const QRectF bounds(QPointF(0, 0), QSizeF(window->size()));
        QQuickItem* paper = item("editorPaper");
        ASSERT_TRUE(paper);
        const QRectF print = sceneRect(paper);
        EXPECT_TRUE(inside(print, bounds));
        expectStageHeight(print, bounds, c.wide);

        for (const char* name : {"backButton", "saveButton", "toolTitle", "toolTabs", "toolPanel", "historyControls", "compareButton"}) {
            QQuickItem* control = item(name);
            ASSERT_TRUE(control) << name;
            EXPECT_TRUE(inside(sceneRect(control), bounds)) << name;
        }
        // The history and compare controls sit on the print's corners; the rest stays off it.
        for (const char* name : {"backButton", "saveButton", "toolTitle", "toolTabs", "toolPanel"})
            EXPECT_FALSE(overlaps(sceneRect(item(name)), print)) << name;
        EXPECT_TRUE(inside(sceneRect(item("compareButton")), print));

        // A tab, a frame and the undo key, as a user reaches them.
        store->selectTool(EditorTool::entity);
        spin(50ms);
        click("toolTab_frame");
        ASSERT_EQ(store->editorTool(), EditorTool::frame);
        click("frameStyle_2");
        EXPECT_EQ(store->selectedFrameStyle(), PhotoFrameStyle::frame2);
        QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
        spin(30ms);
        EXPECT_EQ(store->selectedFrameStyle(), PhotoFrameStyle::none) << "Ctrl+Z undoes the frame";
        // The wheel scrolls the tool tabs.
        QQuickItem* tabs = item("toolTabs");
        QQuickItem* strip = nullptr;
        for (QQuickItem* child : tabs->childItems())
            if (child->inherits("QQuickFlickable")) strip = child;
        ASSERT_TRUE(strip);
        strip->setProperty("contentX", 0);
        if (strip->property("contentWidth").toDouble() > strip->width() + 1) {
            wheelAt(window, strip, {0, -120});
            spin(20ms);
            EXPECT_GT(strip->property("contentX").toDouble(), 0);
        }
        // The print takes a click: compare shows the original.
        click("compareButton");
        EXPECT_TRUE(store->showOriginalImage());
        click("compareButton");
        EXPECT_FALSE(store->showOriginalImage());
    }
}

// A print shown larger than the preview the store made at first gets a larger preview, up to the
// photo's own size, so that it stays sharp.
TEST_F(EditorLayoutTest, ThePreviewIsAtLeastAsLargeAsThePhotoOnScreen) {
    openEditor({}, QSize(4000, 3000));
    for (const QSize size : {QSize(393, 852), QSize(2400, 1500)}) {
        SCOPED_TRACE(std::to_string(size.width()));
        resizeTo(size);
        QQuickItem* photo = item("editorPhoto");
        ASSERT_TRUE(photo);
        const QSizeF canvas = photo->property("canvasSize").toSizeF();
        const double perPoint = photo->mapRectToScene(QRectF(0, 0, 1, 1)).width() * window->devicePixelRatio();
        const int shown = int(std::max(canvas.width(), canvas.height()) * perPoint);
        ASSERT_GT(shown, 0);
        EXPECT_TRUE(waitUntil([&] {
            const QImage preview = store->previewSourceImage();
            return std::max(preview.width(), preview.height()) >= std::min(shown, 4000);
        })) << "shown " << shown << " pixels, preview " << store->previewSourceImage().width();
        if (size.width() > 2000) EXPECT_GT(shown, 1300) << "the wide case shows the photo larger than the first preview";
    }
}

// The Nubra help and the dimming under the caption being typed cover the whole window, the margins
// above and below the column and the print beside it included; the help's page and the caption bar
// lie in the window, and both close as a user closes them.
TEST_F(EditorLayoutTest, TheNubraHelpAndTheCaptionsDimmingCoverTheWholeWindow) {
    ASSERT_NO_FATAL_FAILURE(openActiveEditor());
    for (const WindowCase& c : windowCases) {
        SCOPED_TRACE(describe(c));
        resizeTo(c.size);
        const QRectF bounds(QPointF(0, 0), QSizeF(window->size()));
        // A tall window is the phone's column with black beside it: the column is the whole screen.
        const QRectF covered = c.wide ? bounds : sceneRect(screen());

        QMetaObject::invokeMethod(screen(), "openNubraHelp");
        spin(300ms);
        QQuickItem* help = item("nubraHelp");
        ASSERT_TRUE(help);
        EXPECT_TRUE(inside(covered, sceneRect(help))) << "the help covers the window";
        for (const char* name : {"helpHeadline", "helpDescription", "helpClosing"})
            EXPECT_TRUE(inside(sceneRect(item(name)), bounds)) << name;
        expectInsideAndApart({{"helpClose", item("helpClose")}, {"helpHeadline", item("helpHeadline")}}, bounds);
        // Nothing lies over the help (the subject model's card waits under it).
        if (QQuickItem* card = item("subjectModelCard")) EXPECT_FALSE(card->isVisible());
        keepShot(window, QString::fromStdString("nubra_help_" + describe(c)));
        click("helpClose");
        spin(300ms);
        EXPECT_FALSE(screen()->property("showNubraHelp").toBool());

        selectTool(EditorTool::text);
        click("captionField");
        QQuickItem* dim = item("captionDim");
        ASSERT_TRUE(dim);
        EXPECT_TRUE(inside(covered, sceneRect(dim))) << "the dimming covers the window";
        EXPECT_TRUE(inside(sceneRect(item("captionConfirm")), bounds));
        if (QQuickItem* card = item("subjectModelCard")) EXPECT_FALSE(card->isVisible());
        keepShot(window, QString::fromStdString("caption_" + describe(c)));
        click("captionConfirm");
        spin(50ms);
        EXPECT_EQ(item("captionDim"), nullptr);
    }
}

// The saved print leaves from where the editor showed it and as large: no jump to the phone's size
// at the first frame of the flight.
TEST_F(EditorLayoutTest, TheSavedPrintFliesFromThePrintAsItWasShown) {
    openEditor();
    for (const WindowCase& c : windowCases) {
        SCOPED_TRACE(describe(c));
        resizeTo(c.size);
        const QRectF print = sceneRect(item("editorPaper"));
        QQuickItem* root = window->contentItem()->childItems().first();
        root->setProperty("saveAbsorbProgress", 0.0);
        StoreTestAccess::setSaveAbsorbImage(*store, store->sourceImage());
        spin(100ms);
        QQuickItem* shadow = item("absorbShadow");
        ASSERT_TRUE(shadow);
        // The shadow is the print's own rectangle, 8 points lower.
        const double perPoint = screen()->mapRectToScene(QRectF(0, 0, 1, 1)).width();
        const QRectF flying = sceneRect(shadow).translated(0, -8 * perPoint);
        EXPECT_NEAR(flying.height(), print.height(), 0.02 * print.height());
        EXPECT_NEAR(flying.width(), print.width(), 0.02 * print.width());
        EXPECT_NEAR(flying.center().x(), print.center().x(), 2);
        EXPECT_NEAR(flying.center().y(), print.center().y(), 2);
        StoreTestAccess::setSaveAbsorbImage(*store, QImage());
        spin(50ms);
    }
}

class CameraLayoutTest : public CameraScreensTest {};

TEST_F(CameraLayoutTest, TheLivePictureFillsAWideWindowsHeightAndTheControlsStayReachable) {
    load();
    advance(300);
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    for (const WindowCase& c : windowCases) {
        SCOPED_TRACE(describe(c));
        window->resize(c.size);
        ASSERT_TRUE(waitUntil([&] { return window->size() == c.size.expandedTo(window->minimumSize()); }));
        QTest::qWait(50);
        const QRectF bounds(QPointF(0, 0), QSizeF(window->size()));
        QQuickItem* viewport = item("cameraViewport");
        ASSERT_TRUE(viewport);
        const QRectF live = sceneRect(viewport);
        EXPECT_TRUE(inside(live, bounds));
        expectStageHeight(live, bounds, c.wide);
        QList<QRectF> controls;
        for (const char* name : {"settingsButton", "cameraSwitch", "libraryTile", "shutter", "filterButton"}) {
            QQuickItem* control = item(name);
            ASSERT_TRUE(control) << name;
            const QRectF r = sceneRect(control);
            EXPECT_TRUE(inside(r, bounds)) << name;
            EXPECT_FALSE(overlaps(r, live)) << name;
            for (const QRectF& other : controls) EXPECT_FALSE(overlaps(r, other)) << name;
            controls << r;
        }
        // The filter button opens the tray, the wheel scrolls its row, Escape closes it.
        clickItem(item("filterButton"));
        ASSERT_TRUE(store->showFilterTray());
        QQuickItem* row = item("filterRow");
        ASSERT_TRUE(row);
        // Once the tray has slid in.
        EXPECT_TRUE(waitUntil([&] { return inside(sceneRect(row), bounds); }, 3s))
            << sceneRect(row).y() << " " << sceneRect(row).bottom() << " of " << bounds.bottom();
        QQuickItem* strip = row->inherits("QQuickFlickable") ? row : nullptr;
        for (QQuickItem* p = row; !strip && p; p = p->parentItem())
            if (p->inherits("QQuickFlickable")) strip = p;
        ASSERT_TRUE(strip);
        strip->setProperty("contentX", 0);
        QTest::qWait(600);  // the tray's slide
        wheelAt(window, strip, {0, -120});
        QTest::qWait(20);
        EXPECT_GT(strip->property("contentX").toDouble(), 0);
        QTest::keyClick(window, Qt::Key_Escape);
        QTest::qWait(20);
        EXPECT_FALSE(store->showFilterTray());
        QTest::qWait(300);
    }
}

// The saved photos take the whole window: three photos to a row in a phone-sized window, as many
// as fit a wide one; the bar, the grid's photos and the two buttons lie in the window and apart.
TEST_F(CameraLayoutTest, TheSavedPhotosFillTheWindowWithAsManyColumnsAsFit) {
    const QString library = dir.filePath("library");
    QDir().mkpath(library);
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < 40; ++i) {
        const QString path = library + QStringLiteral("/Tessivo %1.png").arg(i, 2, 10, QChar('0'));
        ASSERT_TRUE(solidImage(30, 40, QColor(90, 160, 220)).save(path));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(now.addSecs(-i), QFileDevice::FileModificationTime));
    }
    load();
    store->setPhotoLibrary(std::make_shared<PhotoLibrary>(library));
    store->setStage(AppStage::history);
    for (const WindowCase& c : windowCases) {
        SCOPED_TRACE(describe(c));
        window->resize(c.size);
        ASSERT_TRUE(waitUntil([&] { return window->size() == c.size.expandedTo(window->minimumSize()); }));
        QTest::qWait(100);
        const QRectF bounds(QPointF(0, 0), QSizeF(window->size()));
        QQuickItem* grid = item("historyGrid");
        ASSERT_TRUE(grid);
        EXPECT_TRUE(inside(sceneRect(grid), bounds));
        // The first row of photos, left to right.
        QList<QRectF> firstRow;
        double top = std::numeric_limits<double>::max();
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* it) {
            if (it->objectName() == "historyPhoto" && it->isVisible()) {
                const QRectF r = sceneRect(it);
                if (r.top() < top - 0.5) {
                    top = r.top();
                    firstRow.clear();
                }
                if (std::abs(r.top() - top) <= 0.5) firstRow << r;
            }
            for (QQuickItem* child : it->childItems()) walk(child);
        };
        walk(grid);
        ASSERT_FALSE(firstRow.isEmpty());
        std::sort(firstRow.begin(), firstRow.end(), [](const QRectF& a, const QRectF& b) { return a.left() < b.left(); });
        if (c.wide) {
            EXPECT_GT(firstRow.size(), 3);
            EXPECT_GT(firstRow.last().right() - firstRow.first().left(), 0.8 * bounds.width()) << "the photos span the window";
        } else {
            EXPECT_EQ(firstRow.size(), 3);
        }
        for (int i = 0; i < firstRow.size(); ++i) {
            EXPECT_TRUE(inside(firstRow[i], bounds)) << "photo " << i;
            if (i > 0) {
                EXPECT_FALSE(overlaps(firstRow[i], firstRow[i - 1])) << "photo " << i;
            }
        }
        expectInsideAndApart({{"historyBackButton", item("historyBackButton")},
                              {"historyFolder", item("historyFolder")},
                              {"historyOpenFolderButton", item("historyOpenFolderButton")},
                              {"historyTakePhotoButton", item("historyTakePhotoButton")},
                              {"historyPickButton", item("historyPickButton")}},
                             bounds);
        keepShot(window, QString::fromStdString("history_" + describe(c)));
    }
    // The button at the foot answers a click in the last size.
    clickItem(item("historyTakePhotoButton"));
    EXPECT_EQ(store->stage(), AppStage::camera);
}

// The settings take the whole window: the top of the backdrop is one colour from edge to edge (no
// lighter band where the phone's column was), and the page's rows lie in the window and apart.
TEST_F(CameraLayoutTest, TheSettingsBackdropReachesTheWindowsEdges) {
    load();
    store->openSettings();
    for (const WindowCase& c : windowCases) {
        SCOPED_TRACE(describe(c));
        window->resize(c.size);
        ASSERT_TRUE(waitUntil([&] { return window->size() == c.size.expandedTo(window->minimumSize()); }));
        QTest::qWait(600);  // the page's fade-in
        const QRectF bounds(QPointF(0, 0), QSizeF(window->size()));
        expectInsideAndApart({{"settingsBackButton", item("settingsBackButton")},
                              {"subjectModelRow", item("subjectModelRow")},
                              {"contactRow", item("contactRow")},
                              {"supportRow", item("supportRow")},
                              {"privacyRow", item("privacyRow")},
                              {"versionLine", item("versionLine")}},
                             bounds);
        const QImage shot = window->grabWindow();
        const QRectF page = sceneRect(item("settingsBackButton")->parentItem());
        const int y = int(page.top()) + 12;  // above the title, inside the page
        const QColor centre = shot.pixelColor(shot.width() / 2, y);
        // A tall window keeps the phone's column with black beside it; a wide one is the settings' own.
        for (const int x : c.wide ? QList<int>{4, shot.width() / 4, shot.width() - 5} : QList<int>{}) {
            const QColor side = shot.pixelColor(x, y);
            EXPECT_LE(std::abs(side.red() - centre.red()) + std::abs(side.green() - centre.green()) + std::abs(side.blue() - centre.blue()), 6)
                << "x " << x << ": " << side.name().toStdString() << " against " << centre.name().toStdString();
        }
        keepShot(window, QString::fromStdString("settings_" + describe(c)));
    }
    QTest::keyClick(window, Qt::Key_Escape);
    QTest::qWait(20);
    EXPECT_EQ(store->stage(), AppStage::camera);
}

}  // namespace
}  // namespace tessivo::test
