// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo.Types

// One placed sticker on the canvas: its image, and while `interactive` the gestures that move,
// pinch and turn it (a drag, a pinch, the rotation handle, Ctrl+wheel and Shift+wheel), a tap that
// selects it and, when selected, the delete and rotation handles. Geometry comes from the
// controller's sticker model; all decisions are the controller's.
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
    required property var imageKey
    property bool interactive: false
    readonly property real handleOutset: 18
    // The side of the square touch area: at least 150 points so small stickers stay easy to hit.
    readonly property real touchSide: Math.max(150, boxWidth, boxHeight)

    x: centerX - touchSide / 2
    y: centerY - touchSide / 2
    width: touchSide
    height: touchSide
    z: selected ? 4 : 1

    // Corners of the delete and rotation handles (-1 left or top, 1 right or bottom).
    required property point removeCorner
    required property point rotateCorner

    function layerPoint(scenePoint) { return canvasRoot.mapFromItem(null, scenePoint.x, scenePoint.y) }

    Item {
        id: box
        anchors.centerIn: parent
        width: control.boxWidth
        height: control.boxHeight
        rotation: control.rotationDegrees

        StickerImageItem {
            anchors.fill: parent
            controller: control.controller
            stickerId: control.objectId
            imageKey: control.imageKey
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: -4
            visible: control.selected && control.interactive
            color: "transparent"
            border.color: Qt.rgba(1, 1, 1, 0.85)
            border.width: 1
        }
        SelectionHandle {
            objectName: "stickerDeleteHandle"
            visible: control.selected && control.interactive
            symbol: "xmark"
            x: box.width / 2 + control.removeCorner.x * (box.width / 2 + control.handleOutset) - width / 2
            y: box.height / 2 + control.removeCorner.y * (box.height / 2 + control.handleOutset) - height / 2
            TapHandler { onTapped: control.controller.deleteSticker(control.objectId) }
        }
        SelectionHandle {
            objectName: "stickerRotateHandle"
            visible: control.selected && control.interactive
            symbol: "arrow.clockwise"
            x: box.width / 2 + control.rotateCorner.x * (box.width / 2 + control.handleOutset) - width / 2
            y: box.height / 2 + control.rotateCorner.y * (box.height / 2 + control.handleOutset) - height / 2
            DragHandler {
                target: null
                dragThreshold: 0
                onActiveChanged: {
                    if (active) {
                        const p = control.layerPoint(centroid.scenePressPosition)
                        control.controller.rotateSticker(control.objectId, p.x, p.y)
                    } else {
                        control.controller.endStickerGesture(control.objectId)
                    }
                }
                onCentroidChanged: {
                    if (!active) return
                    const p = control.layerPoint(centroid.scenePosition)
                    control.controller.rotateSticker(control.objectId, p.x, p.y)
                }
            }
        }
    }

    TapHandler {
        enabled: control.interactive
        onTapped: control.controller.tapSticker(control.objectId)
    }
    DragHandler {
        enabled: control.interactive
        target: null
        dragThreshold: 0
        onCentroidChanged: {
            if (!active) return
            const p = control.layerPoint(centroid.scenePosition)
            const s = control.layerPoint(centroid.scenePressPosition)
            control.controller.moveSticker(control.objectId, p.x - s.x, p.y - s.y)
        }
        onActiveChanged: if (!active) control.controller.endStickerGesture(control.objectId)
    }
    PinchHandler {
        enabled: control.interactive
        target: null
        onActiveScaleChanged: if (active) control.controller.resizeSticker(control.objectId, activeScale)
        onActiveChanged: if (!active) control.controller.endStickerGesture(control.objectId)
    }
    WheelHandler {
        enabled: control.interactive
        target: null
        acceptedModifiers: Qt.ControlModifier
        onWheel: (event) => control.controller.wheelSticker(control.objectId, control.controller.wheelMagnification(event.angleDelta.y), 0)
    }
    WheelHandler {
        enabled: control.interactive
        target: null
        acceptedModifiers: Qt.ShiftModifier
        onWheel: (event) => control.controller.wheelSticker(control.objectId, 1,
                                                            (event.angleDelta.y !== 0 ? event.angleDelta.y : event.angleDelta.x) / 8)
    }
}
