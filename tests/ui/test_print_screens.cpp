// SPDX-License-Identifier: GPL-3.0-or-later
// What you see is what you save, through the screens: for photos of every shape the developing
// print, the editor's paper (with and without a frame) and the saved file show the same part of
// the photo at the same proportions; and one capture → develop → edit → save path driven by mouse
// events, where the part the user drags into the window is the part in the saved file.
#include "camera/camera_rig.h"
#include "editor_screen_fixture.h"
#include "print_fixtures.h"
#include "render/composition/image_composer.h"
#include "render/io/photo_decoding.h"
#include "render/layers/photo_frames.h"
#include "render/layers/print_layout.h"

#include <QDir>
#include <QPainter>

using namespace std::chrono_literals;

namespace tessivo::test {
namespace {

// The window shown at twice the design size, so that a marker is large enough to measure.
constexpr int windowScale = 2;

class PrintScreensTest : public EditorScreenTest {
protected:
    void loadWindow(CameraController* camera = nullptr) {
        engine = std::make_unique<QQmlApplicationEngine>();
        ASSERT_TRUE(loadRootWindow(*engine, *store, camera));
        window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
        ASSERT_TRUE(window);
        window->resize(393 * windowScale, 852 * windowScale);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        spin(50ms);
    }
    void openWith(const QImage& photo) {
        store->acceptPhoto(photo, false);
        ASSERT_TRUE(waitUntil([&] { return store->isEditorReady(); }));
        store->openEditor();
        ASSERT_TRUE(waitUntil([&] { return item("editorPhoto") != nullptr; }));
        ASSERT_TRUE(waitUntil([&] { return StoreTestAccess::subjectsSettled(*store); }));
        ASSERT_TRUE(settle());
        spin(100ms);
    }
    // The pixels of the window under an item.
    QImage grabOf(QQuickItem* it) const {
        const QImage shot = window->grabWindow();
        const double dpr = shot.devicePixelRatio();
        const QRectF r = it->mapRectToScene(QRectF(0, 0, it->width(), it->height()));
        return shot.copy(QRectF(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr).toRect());
    }
    // The developing print of a photo (its transition image), once the whole sheet is out. Without
    // a source image the screen keeps developing (until its deadline) instead of opening the editor.
    QImage developingPrint(const QImage& photo) {
        StoreTestAccess::setSourceImage(*store, QImage());
        StoreTestAccess::setTransitionImage(*store, ImageComposer::downscaled(640, photo));
        StoreTestAccess::setStage(*store, AppStage::developing);
        EXPECT_TRUE(waitUntil([&] {
            QQuickItem* box = item("printBox");
            return box && box->isVisible() && box->height() >= box->property("paperHeight").toDouble() - 0.01;
        }));
        spin(60ms);
        developingScreen = grabOf(window->contentItem());
        QQuickItem* print = item("printPhoto");
        return print ? grabOf(print) : QImage();
    }
    QImage developingScreen;  // the whole screen at the last developingPrint
    void keepShot(const QImage& image, const QString& name) const {
        const QString folder = qEnvironmentVariable("TESSIVO_SCREENSHOTS");
        if (!folder.isEmpty()) image.save(folder + "/" + name + ".png");
    }
    // The pictures scaled to one height, side by side, written like keepShot.
    void keepSheet(const QList<QImage>& images, const QString& name) const {
        if (qEnvironmentVariable("TESSIVO_SCREENSHOTS").isEmpty()) return;
        constexpr int height = 600, gap = 16;
        int width = gap;
        QList<QImage> scaled;
        for (const QImage& image : images) {
            scaled.append(image.scaledToHeight(height, Qt::SmoothTransformation));
            width += scaled.last().width() + gap;
        }
        QImage sheet(width, height + 2 * gap, QImage::Format_RGB32);
        sheet.fill(QColor(60, 60, 66));
        QPainter painter(&sheet);
        int x = gap;
        for (const QImage& image : scaled) {
            painter.drawImage(x, gap, image);
            x += image.width() + gap;
        }
        painter.end();
        keepShot(sheet, name);
    }
    QImage savedFile() const { return ImageComposer::composeEditedImage(StoreTestAccess::saveCompositionInput(*store)); }
};

double aspectOf(const QImage& image) { return double(image.width()) / image.height(); }

void expectSameShape(const QImage& shown, const QImage& saved, const char* what) {
    // One pixel of rounding at each edge of the shown picture, half a pixel on the saved file's
    // sides (a photo two pixels tall cannot hold 16:9 more exactly than 4 × 2).
    const double tolerance = aspectOf(saved) * (2.5 / std::min(shown.width(), shown.height()) +
                                                 1.0 / std::min(saved.width(), saved.height()) + 0.01);
    EXPECT_NEAR(aspectOf(shown), aspectOf(saved), tolerance) << what;
}

void expectRoundMarker(const QImage& image, const char* what) {
    const auto marker = markerBounds(image);
    ASSERT_TRUE(marker) << what;
    EXPECT_NEAR(markerRoundness(*marker), 1.0, 0.02) << what << " " << marker->width() << "x" << marker->height();
}

TEST_F(PrintScreensTest, DevelopingPrintPaperAndSavedFileAgreeForEveryShape) {
    loadWindow();
    for (const auto& shape : photoShapes) {
        SCOPED_TRACE(shape.name);
        const QImage photo = markerPhoto(shape.width, shape.height);
        const bool measurable = std::min(shape.width, shape.height) >= 100;

        const QImage developing = developingPrint(photo);
        ASSERT_FALSE(developing.isNull());
        openWith(photo);
        const QImage paper = grabOf(item("editorPhoto"));
        const QImage saved = savedFile();
        ASSERT_FALSE(saved.isNull());
        expectSameShape(paper, saved, "paper");
        expectSameShape(developing, saved, "developing print");
        if (measurable) {
            EXPECT_LT(meanDifference(paper, saved), 12) << "paper";
            EXPECT_LT(meanDifference(developing, saved), 12) << "developing print";
            expectRoundMarker(paper, "paper");
            expectRoundMarker(developing, "developing print");
            expectRoundMarker(saved, "saved file");
        }

        // Framed: the whole card on the paper is the saved card, the window at the same place.
        store->selectFrame(PhotoFrameStyle::frame2);
        spin(150ms);
        QQuickItem* card = screen()->property("paper").value<QQuickItem*>();
        ASSERT_TRUE(card);
        ASSERT_TRUE(waitUntil([&] { return item("frameArtwork")->property("status").toInt() == 1; }));  // Image.Ready
        spin(60ms);
        const QImage framedPaper = grabOf(card);
        const QImage framedSaved = savedFile();
        expectSameShape(framedPaper, framedSaved, "framed paper");
        expectSameShape(grabOf(item("editorPhoto")), framedSaved.copy(QRectF(
            frameWindow(PhotoFrameStyle::frame2, shape.width > shape.height).x() * framedSaved.width(),
            frameWindow(PhotoFrameStyle::frame2, shape.width > shape.height).y() * framedSaved.height(),
            frameWindow(PhotoFrameStyle::frame2, shape.width > shape.height).width() * framedSaved.width(),
            frameWindow(PhotoFrameStyle::frame2, shape.width > shape.height).height() * framedSaved.height()).toRect()),
                        "framed window");
        if (measurable) {
            EXPECT_LT(meanDifference(framedPaper, framedSaved, QSize(48, 48)), 16) << "framed paper";
            expectRoundMarker(grabOf(item("editorPhoto")), "framed paper");
            expectRoundMarker(framedSaved, "framed saved file");
        }
        if (QString(shape.name) == "4:3") {
            const QImage framedEditor = grabOf(screen());
            store->selectFrame(PhotoFrameStyle::none);
            spin(100ms);
            keepSheet({developingScreen, grabOf(screen()), saved, framedEditor, framedSaved}, "import_4x3_sheet");
        }
    }
}

// A webcam's 16:9 capture, through the camera, the developing print and the editor, with a frame
// whose window cuts the photo: the user drags the photo to its left end and saves; the file holds
// the part the paper showed.
class CapturePathTest : public PrintScreensTest {
protected:
    void TearDown() override {
        engine.reset();  // the screens go before the camera they show
        camera.reset();
        PrintScreensTest::TearDown();
    }
    void advance(qint64 ms) { rig.advance(camera->captureService(), ms); }
    QPoint at(QPointF designPoint) const { return (designPoint * windowScale).toPoint(); }

    CameraRig rig;
    std::unique_ptr<CameraController> camera;
};

TEST_F(CapturePathTest, CaptureDevelopEditSaveKeepsWhatThePaperShows) {
    rig.options.image = markerPhoto(1600, 900);
    camera = std::make_unique<CameraController>(rig.factory(), rig.clock);
    loadWindow(camera.get());
    ASSERT_EQ(store->stage(), AppStage::camera);
    advance(400);
    ASSERT_TRUE(camera->isReady());
    spin(100ms);
    // The viewport shows the whole 16:9 frame in its live area: a round marker.
    QQuickItem* viewport = item("cameraPreview");
    ASSERT_TRUE(viewport);
    EXPECT_NEAR(viewport->width() / viewport->height(), 16.0 / 9, 0.01);
    const QImage live = grabOf(viewport);
    expectRoundMarker(live, "camera viewport");
    const QImage cameraScreen = grabOf(window->contentItem());

    store->setFlashMode(FlashMode::off);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at({196.5, 731.5}));
    EXPECT_EQ(store->stage(), AppStage::developing);
    advance(0);
    ASSERT_TRUE(waitUntil([this] { return !store->previewSourceImage().isNull(); }));
    advance(1300);
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem* box = item("printBox");
        return box && box->height() >= box->property("paperHeight").toDouble() - 0.01;
    }));
    spin(50ms);
    const QImage developing = grabOf(item("printPhoto"));
    const QImage developingScreen = grabOf(window->contentItem());
    expectRoundMarker(developing, "developing print");
    EXPECT_NEAR(aspectOf(developing), 16.0 / 9, 0.04);
    advance(1000);
    ASSERT_TRUE(waitUntil([&] { return store->stage() == AppStage::editor && item("editorPhoto"); }));
    ASSERT_TRUE(settle());
    spin(100ms);
    EXPECT_EQ(store->sourceImage().size(), QSize(1600, 900));
    const QImage editorScreen = grabOf(window->contentItem());
    const QImage plainSaved = savedFile();

    // Frame tool, the first frame: its landscape window is narrower than 16:9.
    click("toolTab_frame");
    click("frameStyle_1");
    ASSERT_EQ(store->selectedFrameStyle(), PhotoFrameStyle::frame1);
    ASSERT_TRUE(store->printLayoutView().value("movableX").toBool());
    spin(100ms);
    // Drag the photo to the right: the window then keeps the photo's left end.
    QQuickItem* photo = item("editorPhoto");
    const QPoint start = centreOf(photo);
    const int before = undoDepth();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, start);
    for (int i = 1; i <= 10; ++i) QTest::mouseMove(window, start + QPoint(40 * i, 0));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, start + QPoint(400, 0));
    spin(100ms);
    ASSERT_TRUE(store->printOffset());
    EXPECT_NEAR(store->printOffset()->x(), 0, 1e-9);
    EXPECT_EQ(undoDepth(), before + 1);
    // The arrow keys move it too: four quick presses are one undo step, Shift moves finer, and
    // the offset stops at the photo's end.
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window, key, modifiers);
        spin(20ms);
    };
    for (int i = 0; i < 4; ++i) press(Qt::Key_Left);
    EXPECT_NEAR(store->printOffset()->x(), 0.2, 1e-9);
    EXPECT_EQ(undoDepth(), before + 2);
    spin(700ms);
    press(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_NEAR(store->printOffset()->x(), 0.19, 1e-9);
    press(Qt::Key_Up);  // the photo cannot move up or down in this window
    EXPECT_NEAR(store->printOffset()->y(), 0.5, 1e-9);
    for (int i = 0; i < 6; ++i) press(Qt::Key_Right);
    EXPECT_NEAR(store->printOffset()->x(), 0, 1e-9);
    EXPECT_EQ(undoDepth(), before + 3);
    spin(700ms);
    const QImage paper = grabOf(item("editorPhoto"));
    const QImage framedEditorScreen = grabOf(window->contentItem());

    click("saveButton");
    ASSERT_TRUE(waitUntil([&] { return !store->isSavingImage(); }, 30s));
    const QStringList files = QDir(dir.filePath("library")).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const DecodeResult saved = decodePhotoFile(dir.filePath("library/" + files.first()));
    ASSERT_TRUE(saved.ok());
    keepSheet({cameraScreen, developingScreen, editorScreen, plainSaved, framedEditorScreen, saved.image}, "capture_16x9_sheet");
    const QRectF w = frameWindow(PhotoFrameStyle::frame1, true);
    const QImage kept = saved.image.copy(QRectF(w.x() * saved.image.width(), w.y() * saved.image.height(),
                                                  w.width() * saved.image.width(), w.height() * saved.image.height())
                                               .toRect());
    expectSameShape(paper, kept, "framed window");
    EXPECT_LT(meanDifference(paper, kept), 12);
    // The left end of the photo (green ramp at its lowest) is at the window's left edge.
    EXPECT_LT(qGreen(kept.pixel(4, kept.height() / 2)), 90);
}

}  // namespace
}  // namespace tessivo::test
