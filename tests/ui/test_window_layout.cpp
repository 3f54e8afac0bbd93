// SPDX-License-Identifier: GPL-3.0-or-later
// The layout that follows the window, driven with real mouse, wheel and key events at landscape
// and portrait sizes: in a wide window the camera's live picture and the editor's print fill the
// height beside a column of controls, in a tall one the phone layout stays; every control lies in
// the window and off the photo, and the print's preview is as sharp as its size on screen.
#include "camera_screen_fixture.h"
#include "editor_screen_fixture.h"
#include "ui/localization.h"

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
    void resizeTo(QSize size) {
        window->resize(size);
        ASSERT_TRUE(waitUntil([&] { return window->size() == size.expandedTo(window->minimumSize()); }));
        spin(100ms);
        ASSERT_TRUE(settle());
    }
};

TEST_F(EditorLayoutTest, ThePrintFillsAWideWindowsHeightAndEveryControlLiesInTheWindowOffThePrint) {
    openEditor();
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    for (const WindowCase& c : windowCases) {
        SCOPED_TRACE(describe(c));
        resizeTo(c.size);
        const QRectF bounds(QPointF(0, 0), QSizeF(window->size()));
        QQuickItem* paper = item("editorPaper");
        ASSERT_TRUE(paper);
        const QRectF print = sceneRect(paper);
        EXPECT_TRUE(inside(print, bounds));
        if (c.wide) EXPECT_GE(print.height(), 0.6 * bounds.height());
        else EXPECT_LT(print.height(), 0.6 * bounds.height()) << "a tall window keeps the phone layout";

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
        if (c.wide) EXPECT_GE(live.height(), 0.6 * bounds.height());
        else EXPECT_LT(live.height(), 0.6 * bounds.height()) << "a tall window keeps the phone layout";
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

}  // namespace
}  // namespace tessivo::test
