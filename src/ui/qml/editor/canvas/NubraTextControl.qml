import QtQuick
import Tessivo.Types

// The caption's touch area on the canvas while the text tool is active: a tap selects the
// caption, a drag (from 2 points) moves it, a pinch or Ctrl+wheel changes its layout width; the
// selected caption shows the hide button. The caption itself is drawn by CaptionItem.
Item {
    id: control
    required property CanvasController controller
    required property TessivoStore store
    required property Item canvasRoot
    readonly property rect box: controller.captionBox

    x: box.x
    y: box.y
    width: box.width
    height: box.height

    function layerPoint(scenePoint) { return canvasRoot.mapFromItem(null, scenePoint.x, scenePoint.y) }

    Rectangle {
        anchors.fill: parent
        anchors.margins: -4
        visible: control.store.isNubraTextSelected
        color: "transparent"
        border.color: Qt.rgba(1, 1, 1, 0.85)
        border.width: 1
        radius: 4
    }

    TapHandler { onTapped: control.controller.tapCaption() }
    DragHandler {
        target: null
        dragThreshold: 2
        onCentroidChanged: {
            if (!active) return
            const p = control.layerPoint(centroid.scenePosition)
            const s = control.layerPoint(centroid.scenePressPosition)
            control.controller.moveCaption(p.x - s.x, p.y - s.y)
        }
        onActiveChanged: if (!active) control.controller.endCaptionGesture()
    }
    PinchHandler {
        target: null
        onActiveScaleChanged: if (active) control.controller.resizeCaption(activeScale)
        onActiveChanged: if (!active) control.controller.endCaptionGesture()
    }
    WheelHandler {
        target: null
        acceptedModifiers: Qt.ControlModifier
        onWheel: (event) => control.controller.wheelCaption(Math.pow(1.0015, event.angleDelta.y))
    }

    SelectionHandle {
        objectName: "captionHideButton"
        visible: control.store.isNubraTextSelected
        symbol: "eye.slash"
        Accessible.name: qsTrId("隐藏文案")
        x: control.width - width / 2
        y: -height / 2
        TapHandler { onTapped: control.controller.hideCaption() }
    }
}
