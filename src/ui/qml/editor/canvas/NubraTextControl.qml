// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo.Types

// The caption's touch area on the canvas while the text tool is active: a tap selects the
// caption, a drag (from 2 points) moves it, a pinch changes its layout width and Ctrl+wheel its
// size; the selected caption shows a box around its lines and the hide button. The touch area is
// at least 44 points on each side. The caption itself is drawn by CaptionItem.
Item {
    id: control
    required property CanvasController controller
    required property TessivoStore store
    required property Item canvasRoot
    readonly property rect box: controller.captionBox
    readonly property real minimumTouchSide: 44

    x: box.x + box.width / 2 - width / 2
    y: box.y + box.height / 2 - height / 2
    width: Math.max(box.width, minimumTouchSide)
    height: Math.max(box.height, minimumTouchSide)

    function layerPoint(scenePoint) { return canvasRoot.mapFromItem(null, scenePoint.x, scenePoint.y) }

    Rectangle {
        id: selectionBox
        objectName: "captionSelectionBox"
        x: (control.width - control.box.width) / 2 - 4
        y: (control.height - control.box.height) / 2 - 4
        width: control.box.width + 8
        height: control.box.height + 8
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
        onWheel: (event) => control.controller.wheelCaption(control.controller.wheelMagnification(event.angleDelta.y))
    }

    SelectionHandle {
        objectName: "captionHideButton"
        visible: control.store.isNubraTextSelected
        symbol: "eye.slash"
        Accessible.name: qsTrId("隐藏文案")
        x: selectionBox.x + selectionBox.width - width / 2
        y: selectionBox.y - height / 2
        TapHandler { onTapped: control.controller.hideCaption() }
    }
}
