// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo.Types

// The touch area of one colour region (the region itself is drawn by the region overlay): a drag
// moves it, a pinch or Ctrl+wheel resizes it, the rotation handle or Shift+wheel turns it, a tap
// selects it; the selected region shows its delete and rotation handles and is stacked above the
// others. Geometry comes from the controller's region model.
Item {
    id: control
    required property CanvasController controller
    required property Item canvasRoot
    required property string objectId
    required property real centerX
    required property real centerY
    required property real boxWidth
    required property real boxHeight
    required property real rotationDegrees
    required property bool selected
    property bool interactive: false
    readonly property real handleOutset: 18

    x: centerX - width / 2
    y: centerY - height / 2
    width: boxWidth
    height: boxHeight
    rotation: rotationDegrees
    z: selected ? 4 : 1
    enabled: interactive

    // Corners of the delete and rotation handles (-1 left or top, 1 right or bottom).
    required property point removeCorner
    required property point rotateCorner

    function layerPoint(scenePoint) { return canvasRoot.mapFromItem(null, scenePoint.x, scenePoint.y) }

    Rectangle {
        anchors.fill: parent
        visible: control.selected
        color: "transparent"
        border.color: Qt.rgba(1, 1, 1, 0.7)
        border.width: 1
    }

    TapHandler { onTapped: control.controller.tapRegion(control.objectId) }
    DragHandler {
        target: null
        dragThreshold: 0
        onCentroidChanged: {
            if (!active) return
            const p = control.layerPoint(centroid.scenePosition)
            const s = control.layerPoint(centroid.scenePressPosition)
            control.controller.moveRegion(control.objectId, p.x - s.x, p.y - s.y)
        }
        onActiveChanged: if (!active) control.controller.endRegionGesture(control.objectId)
    }
    PinchHandler {
        target: null
        onActiveScaleChanged: if (active) control.controller.resizeRegion(control.objectId, activeScale)
        onActiveChanged: if (!active) control.controller.endRegionGesture(control.objectId)
    }
    WheelHandler {
        target: null
        acceptedModifiers: Qt.ControlModifier
        onWheel: (event) => control.controller.wheelRegion(control.objectId, control.controller.wheelMagnification(event.angleDelta.y), 0)
    }
    WheelHandler {
        target: null
        acceptedModifiers: Qt.ShiftModifier
        onWheel: (event) => control.controller.wheelRegion(control.objectId, 1,
                                                           (event.angleDelta.y !== 0 ? event.angleDelta.y : event.angleDelta.x) / 8)
    }

    SelectionHandle {
        objectName: "regionDeleteHandle"
        visible: control.selected
        symbol: "xmark"
        x: control.width / 2 + control.removeCorner.x * (control.width / 2 + control.handleOutset) - width / 2
        y: control.height / 2 + control.removeCorner.y * (control.height / 2 + control.handleOutset) - height / 2
        TapHandler { onTapped: control.controller.deleteRegion(control.objectId) }
    }
    SelectionHandle {
        objectName: "regionRotateHandle"
        visible: control.selected
        symbol: "arrow.clockwise"
        x: control.width / 2 + control.rotateCorner.x * (control.width / 2 + control.handleOutset) - width / 2
        y: control.height / 2 + control.rotateCorner.y * (control.height / 2 + control.handleOutset) - height / 2
        DragHandler {
            target: null
            dragThreshold: 0
            onActiveChanged: {
                if (active) {
                    const p = control.layerPoint(centroid.scenePressPosition)
                    control.controller.rotateRegion(control.objectId, p.x, p.y)
                } else {
                    control.controller.endRegionGesture(control.objectId)
                }
            }
            onCentroidChanged: {
                if (!active) return
                const p = control.layerPoint(centroid.scenePosition)
                control.controller.rotateRegion(control.objectId, p.x, p.y)
            }
        }
    }
}
