#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// A store in the editor over a 1600 × 1200 photo and the canvas layer loaded over its photo
// window (321 × 483, so the aspect-filled image is 644 × 483 with 161.5 points cut off on the left),
// in an offscreen window, driven with real mouse and touch events.
#include "app/preferences.h"
#include "app/tessivo_store.h"
#include "app/tessivo_store_test_access.h"
#include "render/masks/mask_analysis.h"
#include "test_support.h"
#include "ui/root_window.h"

#include <QMutex>
#include <QMutexLocker>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace tessivo::test {

// Finds nothing automatically and records the strokes it is asked about.
class RecordingRecognizer : public SubjectRecognizer {
public:
    QList<DetectedSubject> recognizeSubjects(const QImage&, const CancellationToken&) override { return {}; }
    std::optional<DetectedSubject> identifySubjectAtPoints(const QImage&, const QList<QPointF>& points,
                                                           const CancellationToken&) override {
        QMutexLocker lock(&mutex_);
        strokes_.append(points);
        return std::nullopt;
    }
    QList<QList<QPointF>> strokes() const {
        QMutexLocker lock(&mutex_);
        return strokes_;
    }

private:
    mutable QMutex mutex_;
    QList<QList<QPointF>> strokes_;
};

// A subject whose hit-test grid (64 × 48 cells over the image) is set inside the normalised rectangle.
inline DetectedSubject rectangleSubject(QRectF normalized) {
    constexpr int w = 64, h = 48;
    QImage mask(w, h, QImage::Format_Grayscale8);
    mask.fill(0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (normalized.contains(QPointF((x + 0.5) / w, (y + 0.5) / h))) mask.scanLine(y)[x] = 255;
    DetectedSubject subject;
    subject.mask = mask;
    subject.bounds = normalized;
    subject.hitTestMask.width = w;
    subject.hitTestMask.height = h;
    subject.hitTestMask.pixels = QByteArray(reinterpret_cast<const char*>(mask.constBits()), w * h);
    return subject;
}

class CanvasTest : public ::testing::Test {
protected:
    static constexpr QPointF layerOrigin{20, 20};
    static constexpr QSizeF canvas{644, 483};
    static constexpr QSizeF crop{161.5, 0};

    static void SetUpTestSuite() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

    void SetUp() override {
        preferences = std::make_unique<Preferences>(dir.filePath("prefs.ini"));
        store = std::make_unique<TessivoStore>(TessivoStore::Dependencies{preferences.get(), nullptr});
        recognizer = std::make_shared<RecordingRecognizer>();
        store->setSubjectRecognizer(recognizer);
        store->acceptPhoto(gradientPhoto(1600, 1200), false);
        ASSERT_TRUE(waitUntil([&] { return store->isEditorReady(); }));
        store->openEditor();
        ASSERT_TRUE(waitUntil([&] { return StoreTestAccess::subjectsSettled(*store); }));
    }

    // Loads the layer; `layerScale` enlarges it on screen (a design canvas on a large display), so
    // one window pixel is less than one point of the canvas.
    void load(double layerScale = 1, QSizeF canvasSize = canvas, QSizeF cropOffset = crop) {
        registerQmlTypes();
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(engine.get());
        component.setData(R"(
import QtQuick
import Tessivo
import Tessivo.Types
Item {
    id: root
    required property TessivoStore store
    required property real layerScale
    required property size canvasSize
    required property size cropOffset
    width: 1200; height: 1000
    StrokeWidthInteraction { id: strokeWidth; objectName: "strokeWidthInteraction" }
    NubraTextScaleInteraction { id: textScale; objectName: "textScaleInteraction" }
    NubraTextColorInteraction { id: textColor }
    Item {
        x: 20; y: 20; width: 321; height: 483
        scale: root.layerScale; transformOrigin: Item.TopLeft
        CanvasLayer {
            objectName: "layer"
            anchors.fill: parent
            store: root.store
            canvasSize: root.canvasSize
            cropOffset: root.cropOffset
            strokeWidthInteraction: strokeWidth
            nubraTextScaleInteraction: textScale
            nubraTextColorInteraction: textColor
        }
    }
}
)",
                          // In the canvas folder of the module, so CanvasLayer resolves as it does there.
                          QUrl("qrc:/qt/qml/Tessivo/qml/editor/canvas/CanvasHarness.qml"));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        QObject* object = component.createWithInitialProperties({{"store", QVariant::fromValue(store.get())},
                                                                 {"layerScale", layerScale},
                                                                 {"canvasSize", canvasSize},
                                                                 {"cropOffset", cropOffset}});
        ASSERT_TRUE(object) << component.errorString().toStdString();
        root.reset(qobject_cast<QQuickItem*>(object));
        window = std::make_unique<QQuickWindow>();
        window->resize(1200, 1000);
        root->setParentItem(window->contentItem());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        scale = layerScale;
        layer = root->findChild<QQuickItem*>("layer");
        ASSERT_TRUE(layer);
    }

    void TearDown() override {
        root.reset();
        window.reset();
        engine.reset();
    }

    // A point of the layer in window pixels.
    QPoint at(QPointF layerPoint) const { return (layerOrigin + layerPoint * scale).toPoint(); }
    // A normalised image point in layer coordinates.
    static QPointF layerPointOf(QPointF n) {
        return {n.x() * canvas.width() - crop.width(), n.y() * canvas.height() - crop.height()};
    }

    // A mouse drag through the given layer points, one move per point.
    void mouseStroke(const QList<QPointF>& points) {
        QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, at(points.first()));
        for (qsizetype i = 1; i < points.size(); ++i) QTest::mouseMove(window.get(), at(points[i]));
        QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, at(points.last()));
        QCoreApplication::processEvents();
    }

    // Puts the subjects into the document (none selected) without recording an undo step.
    void setSubjects(const QList<DetectedSubject>& subjects) {
        EditorSnapshot s = store->makeSnapshot();
        s.detectedSubjects = subjects;
        s.selectedSubjectIDs.clear();
        s.subjectMask = QImage();
        store->restoreSnapshot(s);
    }

    int undoDepth() const { return int(store->editorSnapshots().size()); }

    // What the shape tool's row does: the shape tool is on and a region of that shape is added.
    QUuid addRegion(SelectiveShape shape) { return store->addColorRegionOfShape(shape); }

    QTemporaryDir dir;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<TessivoStore> store;
    std::shared_ptr<RecordingRecognizer> recognizer;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> root;
    QQuickItem* layer = nullptr;
    double scale = 1;
};

}  // namespace tessivo::test
