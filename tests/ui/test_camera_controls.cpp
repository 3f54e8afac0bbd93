// SPDX-License-Identifier: GPL-3.0-or-later
// The camera screen's small controls in the root window, driven with real mouse, wheel and touch
// events: the zoom badge and the zoom gestures, the flash button, the focus reticle, the filter tray's drag and the library tile's
// saved-photo animation.
#include "app/tessivo_store_test_access.h"
#include "camera_screen_fixture.h"
#include "ui/camera/camera_preview_item.h"

#include <QNativeGestureEvent>
#include <QWheelEvent>
#include <algorithm>

using namespace tessivo;
using namespace tessivo::test;

namespace {

// The live area's top left corner in the design canvas (307 × 478 centred at (196.5, 290)).
constexpr QPointF liveAreaOrigin{196.5 - 153.5, 290 - 239};

// The zoom badge's text item.
QObject* badgeLabel(QQuickItem* badge) {
    for (QQuickItem* child : badge->childItems())
        if (child->property("text").isValid()) return child;
    return nullptr;
}

TEST_F(CameraScreensTest, ZoomBadgeReadsTheFactorAndATapSwitchesBetweenHalfAndOne) {
    // A back camera whose wide lens starts at device zoom 2: display factors from 0.5 to 4.
    rig.options.maximumZoom = 8;
    rig.options.switchOverZoomFactors = {2.0};
    load();
    advance(300);
    QQuickItem* badge = itemOfType("ZoomBadge");
    ASSERT_TRUE(badge);
    QObject* label = badgeLabel(badge);
    ASSERT_TRUE(label);

    struct Reading {
        double factor;
        const char* text;
        double width;
    };
    for (const Reading r : {Reading{1.0, "1x", 29}, Reading{1.04, "1x", 29}, Reading{0.5, "0.5x", 46},
                            Reading{0.94, "0.9x", 46}, Reading{2.0, "2.0x", 46}, Reading{1.0, "1x", 29}}) {
        camera->setZoom(r.factor);
        advance(0);
        ASSERT_NEAR(camera->zoomFactor(), r.factor, 0.005);
        EXPECT_EQ(label->property("text").toString(), QString::fromLatin1(r.text)) << r.factor;
        // The width follows with a spring.
        EXPECT_TRUE(waitUntil([&] { return badge->width() == r.width; })) << r.factor << " width " << badge->width();
    }

    // A tap: 1.0 when the factor is below 0.75, else 0.5.
    struct Tap {
        double before;
        double after;
    };
    for (const Tap t : {Tap{1.0, 0.5}, Tap{0.5, 1.0}, Tap{0.74, 1.0}, Tap{0.75, 0.5}, Tap{2.0, 0.5}}) {
        camera->setZoom(t.before);
        advance(0);
        tapAt({199.5, 511});
        advance(0);
        EXPECT_NEAR(camera->zoomFactor(), t.after, 0.005) << "tapped at " << t.before;
    }
    // Disabled while the camera switches.
    camera->setZoom(2.0);
    advance(0);
    camera->setIsSwitchingCamera(true);
    tapAt({199.5, 511});
    advance(0);
    EXPECT_NEAR(camera->zoomFactor(), 2.0, 0.005);
}

// The file camera has no zoom of its own, like a webcam: Ctrl + wheel, a two-finger pinch and a
// touchpad pinch on the live picture zoom it digitally from 1× to 4×; the badge reads the factor,
// and the photo the shutter takes is exactly the picture the viewport showed.
TEST_F(CameraScreensTest, WheelAndPinchesZoomThePictureTheBadgeReadsItAndThePhotoKeepsIt) {
    load();
    advance(300);
    store->setFlashMode(FlashMode::off);
    QQuickItem* badge = itemOfType("ZoomBadge");
    ASSERT_TRUE(badge);
    QObject* label = badgeLabel(badge);
    ASSERT_TRUE(label);
    auto* preview = qobject_cast<CameraPreviewItem*>(item("cameraPreview"));
    ASSERT_TRUE(preview);
    const QPoint centre(196, 290);  // the live area's centre, inside the picture
    const auto wheel = [&](int notches, Qt::KeyboardModifiers modifiers) {
        for (int i = 0; i < std::abs(notches); ++i) {
            QWheelEvent event(centre, window->mapToGlobal(centre), QPoint(), QPoint(0, notches > 0 ? 120 : -120), Qt::NoButton,
                              modifiers, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(window, &event);
        }
    };
    const std::unique_ptr<QPointingDevice> screen{QTest::createTouchDevice()};
    const auto pinch = [&](int startHalf, int endHalf) {
        QTest::touchEvent(window, screen.get()).press(0, centre - QPoint(startHalf, 0), window).press(1, centre + QPoint(startHalf, 0), window);
        for (int half = startHalf; half != endHalf;) {
            half += endHalf > half ? 2 : -2;
            QTest::touchEvent(window, screen.get()).move(0, centre - QPoint(half, 0), window).move(1, centre + QPoint(half, 0), window);
        }
        QTest::touchEvent(window, screen.get()).release(0, centre - QPoint(endHalf, 0), window).release(1, centre + QPoint(endHalf, 0), window);
    };
    const std::unique_ptr<QPointingDevice> touchpad{QTest::createTouchDevice(QInputDevice::DeviceType::TouchPad)};
    const auto touchpadPinch = [&](double scaleChange) {
        QNativeGestureEvent event(Qt::ZoomNativeGesture, touchpad.get(), 2, centre, centre, window->mapToGlobal(centre), scaleChange, QPointF());
        QCoreApplication::sendEvent(window, &event);
    };
    // The wheel's gesture ends after a short pause; then the last factor is reported.
    const auto settle = [&] {
        QTest::qWait(400);
        advance(0);
    };

    struct Step {
        const char* what;
        std::function<void()> act;
        double factor;
        const char* text;
    };
    const Step steps[] = {
        {"wheel without Ctrl", [&] { wheel(3, Qt::NoModifier); }, 1.0, "1x"},
        {"Ctrl + 8 notches", [&] { wheel(8, Qt::ControlModifier); }, std::pow(1.1, 8), "2.1x"},
        {"pinch apart 1.5 times", [&] { pinch(40, 60); }, std::pow(1.1, 8) * 1.5, "3.2x"},
        {"Ctrl + 20 notches, past the end", [&] { wheel(20, Qt::ControlModifier); }, 4.0, "4.0x"},
        {"one notch back", [&] { wheel(-1, Qt::ControlModifier); }, 4.0 / 1.1, "3.6x"},
        {"touchpad pinch to half", [&] { touchpadPinch(-0.5); }, 2.0 / 1.1, "1.8x"},
    };
    for (const Step& step : steps) {
        step.act();
        settle();
        EXPECT_NEAR(camera->zoomFactor(), step.factor, 0.011) << step.what;
        EXPECT_EQ(label->property("text").toString(), QString::fromLatin1(step.text)) << step.what;
    }
    EXPECT_TRUE(waitUntil([&] { return badge->width() == 46; }));
    // The picture is the centre of the 1600 × 1200 frame at 1.8×.
    advance(300);
    const QImage shown = preview->picture().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.size(), QSize(880, 660));
    EXPECT_EQ(shown.pixel(0, 0), rig.options.image.convertToFormat(QImage::Format_RGB32).pixel(360, 270));
    QTest::qWait(300);
    keepScreenshot("camera_zoomed");

    tapAt({196.5, 731.5});
    ASSERT_EQ(store->stage(), AppStage::developing);
    advance(0);
    EXPECT_EQ(store->sourceImage().convertToFormat(QImage::Format_RGB32), shown);
}

TEST_F(CameraScreensTest, FlashButtonCyclesAutoOnOffAndShowsTheModesIcon) {
    rig.options.hasFlash = true;
    load();
    advance(300);
    store->setFlashMode(FlashMode::automatic);
    QQuickItem* button = findItem(window->contentItem(), [](QQuickItem* item) { return item->property("source").toString().contains("ic_flash_"); });
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->property("source").toString().endsWith("ic_flash_auto"));
    struct Step {
        FlashMode mode;
        const char* icon;
    };
    for (const Step s : {Step{FlashMode::on, "ic_flash_on"}, Step{FlashMode::off, "ic_flash_off"},
                         Step{FlashMode::automatic, "ic_flash_auto"}, Step{FlashMode::on, "ic_flash_on"}}) {
        tapAt({119, 604});
        EXPECT_EQ(store->flashMode(), s.mode);
        EXPECT_TRUE(button->property("source").toString().endsWith(s.icon)) << button->property("source").toString().toStdString();
    }
}

// The flash button is offered only where a capture can flash: a back camera with a flash of its
// own, or the front camera (whose flash is the screen). A desktop camera has none, and a tap where
// the button would be leaves the mode alone.
TEST_F(CameraScreensTest, FlashButtonShowsOnlyWhereACaptureCanFlash) {
    const struct {
        const char* what;
        bool deviceFlash;
        bool front;
        bool offered;
    } cases[] = {
        {"back camera without a flash (a webcam)", false, false, false},
        {"back camera with a flash", true, false, true},
        {"front camera: the screen flashes", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine.reset();
        camera.reset();
        rig = CameraRig();
        rig.options.hasFlash = c.deviceFlash;
        rig.options.cameraCount = 2;
        load();
        advance(300);
        if (c.front) {
            camera->setIsSwitchingCamera(true);
            camera->switchCamera();
            advance(900);
            ASSERT_TRUE(camera->isFrontCamera());
        }
        QQuickItem* button = item("flashButton");
        ASSERT_TRUE(button);
        EXPECT_EQ(camera->canFlash(), c.offered);
        EXPECT_EQ(button->isVisible(), c.offered);
        store->setFlashMode(FlashMode::automatic);
        tapAt({119, 604});
        EXPECT_EQ(store->flashMode(), c.offered ? FlashMode::on : FlashMode::automatic);
    }
}

// True when some pixel within two of `point` has the reticle's orange (255, 177, 60).
bool reticleColourNear(const QImage& shot, QPoint point) {
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const QColor c = shot.pixelColor(point + QPoint(dx, dy));
            if (c.red() > 200 && c.green() > 130 && c.green() < 200 && c.blue() < 100) return true;
        }
    return false;
}

TEST_F(CameraScreensTest, FocusReticlePulsesWhereTappedAndATapDuringTheFadeKeepsTheNewOne) {
    rig.options.image = solidImage(1600, 1200, QColor(30, 30, 30));
    load();
    advance(300);
    QQuickItem* reticle = itemOfType("FocusReticle");
    ASSERT_TRUE(reticle);
    EXPECT_FALSE(reticle->isVisible());

    const QPointF first{100, 200};
    tapAt(liveAreaOrigin + first);
    ASSERT_TRUE(reticle->isVisible());
    EXPECT_EQ(reticle->position() + QPointF(31, 31), first);
    // The pulse settles at scale 0.78 and opacity 0.95: the top bar's centre is then 0.78 × 31 above
    // the tapped point, and the outline's right side 0.78 × 31 to its right.
    ASSERT_TRUE(waitUntil([&] { return std::abs(reticle->scale() - 0.78) < 0.01 && reticle->opacity() > 0.94; }));
    const QPointF centre = liveAreaOrigin + first;
    QImage shot = window->grabWindow();
    EXPECT_TRUE(reticleColourNear(shot, (centre - QPointF(0, 0.78 * 31)).toPoint()));
    EXPECT_TRUE(reticleColourNear(shot, (centre + QPointF(0.78 * 31, 10)).toPoint()));
    EXPECT_FALSE(reticleColourNear(shot, centre.toPoint())) << "the middle stays clear";

    // 0.82 s after the tap the reticle fades; a tap while it fades shows the new reticle, which stays.
    ASSERT_TRUE(waitUntil([&] { return reticle->opacity() < 0.9; }));
    const QPointF second{250, 300};  // inside the picture: a 4:3 frame shows between y 124 and 354
    tapAt(liveAreaOrigin + second);
    QTest::qWait(400);  // beyond the 0.24 s fade, well before the new reticle's own 0.82 s
    EXPECT_TRUE(reticle->isVisible());
    EXPECT_EQ(reticle->position() + QPointF(31, 31), second);
    EXPECT_GT(reticle->opacity(), 0.9);
    shot = window->grabWindow();
    EXPECT_TRUE(reticleColourNear(shot, (liveAreaOrigin + second - QPointF(0, 0.78 * 31)).toPoint()));
    // Then it goes by itself.
    EXPECT_TRUE(waitUntil([&] { return !reticle->isVisible(); }));
}

// A mouse drag on the tray from (196, 660), through `offsets` from there, each move `stepMs` after
// the previous one (event time, which the drag's velocity is measured by). Returns the largest
// `dragOffsetY` the tray had on the way.
double dragTray(QQuickWindow* window, QQuickItem* tray, const QList<QPointF>& offsets, int stepMs) {
    const QPointF start{196, 660};
    double largest = 0;
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, start.toPoint());
    for (const QPointF& offset : offsets) {
        QTest::mouseMove(window, (start + offset).toPoint(), stepMs);
        largest = std::max(largest, tray->property("dragOffsetY").toDouble());
    }
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, (start + offsets.last()).toPoint(), stepMs);
    QCoreApplication::processEvents();
    return largest;
}

// Points from `from` to `to` in `count` equal steps (`to` included).
QList<QPointF> steps(QPointF from, QPointF to, int count) {
    QList<QPointF> points;
    for (int i = 1; i <= count; ++i) points.append(from + (to - from) * (double(i) / count));
    return points;
}

TEST_F(CameraScreensTest, FilterTrayClosesOnADownwardDragOrFlickOnlyWhenItEndsMostlyDownward) {
    load();
    advance(300);
    QQuickItem* tray = itemOfType("FilterTray");
    ASSERT_TRUE(tray);
    struct Case {
        const char* what;
        QList<QPointF> offsets;
        int stepMs;
        bool closes;
        bool moves;
    };
    const QList<Case> cases{
        {"slow drag 60 down", steps({0, 0}, {0, 60}, 15), 16, true, true},
        {"slow drag 30 down", steps({0, 0}, {0, 30}, 10), 20, false, true},
        {"quick flick 40 down", steps({0, 0}, {0, 40}, 4), 4, true, true},
        {"60 down, then turning sideways", steps({0, 0}, {0, 60}, 15) + steps({0, 60}, {120, 60}, 15), 16, false, true},
        {"mostly sideways", steps({0, 0}, {-100, 20}, 10), 16, false, false},
    };
    for (const Case& c : cases) {
        store->setShowFilterTray(true);
        ASSERT_TRUE(waitUntil([&] { return tray->y() == 743 - 109 && tray->opacity() == 1; })) << c.what;
        const double largest = dragTray(window, tray, c.offsets, c.stepMs);
        EXPECT_EQ(store->showFilterTray(), !c.closes) << c.what;
        EXPECT_EQ(largest > 0, c.moves) << c.what << ": moved by " << largest;
        EXPECT_EQ(tray->property("dragOffsetY").toDouble(), 0) << c.what;
    }
}

TEST_F(CameraScreensTest, LibraryTileSwellsAndSettlesWhenAPhotoWasSaved) {
    load();
    advance(300);
    QQuickItem* tile = itemOfType("PhotoMiniTile");
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->scale(), 1);
    // Without a saved photo there is nothing to show.
    store->setShouldAnimateSavedPreview(true);
    QTest::qWait(100);
    EXPECT_EQ(tile->scale(), 1);
    store->setShouldAnimateSavedPreview(false);

    StoreTestAccess::setSavedPhotos(*store, {solidImage(512, 384, QColor(200, 80, 40))});
    QList<double> scales;
    QObject::connect(tile, &QQuickItem::scaleChanged, tile, [&] { scales.append(tile->scale()); });
    store->setShouldAnimateSavedPreview(true);
    ASSERT_TRUE(waitUntil([&] { return !store->shouldAnimateSavedPreview(); }));
    ASSERT_FALSE(scales.isEmpty());
    EXPECT_DOUBLE_EQ(scales.first(), 0.92) << "it starts small";
    EXPECT_GE(*std::max_element(scales.begin(), scales.end()), 1.06) << "then swells past its size";
    EXPECT_EQ(tile->scale(), 1) << "and settles";
    EXPECT_EQ(tile->opacity(), 1);
}

}  // namespace
