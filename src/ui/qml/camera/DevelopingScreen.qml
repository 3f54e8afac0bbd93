// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo
import Tessivo.Types

// The developing stage: the camera frame shrinks into a pill and then into the island while the
// print of the transition image slides out of the slot; the editor opens once the photo is ready,
// no earlier than 2.12 s after the screen appeared.
Item {
    id: screen
    required property TessivoStore store
    required property CameraController camera
    property int transitionImageFallbackDelayMs: 550
    property int captureCompletionTimeoutMs: 4000
    property int minimumDevelopingDurationMs: 2120
    property int printDurationMs: 1580

    property real shrinkProgress: 0
    property real printProgress: 0
    property real settleProgress: 0
    property real islandReturnProgress: 0
    width: 393
    height: 852

    DevelopingTimeline {
        id: timeline
        store: screen.store
        camera: screen.camera
        transitionImageFallbackDelayMs: screen.transitionImageFallbackDelayMs
        captureCompletionTimeoutMs: screen.captureCompletionTimeoutMs
        minimumDevelopingDurationMs: screen.minimumDevelopingDurationMs
        printDurationMs: screen.printDurationMs
        onRunStarted: {
            printAnimation.stop(); settleAnimation.stop(); islandAnimation.stop()
            screen.shrinkProgress = 0
            screen.printProgress = 0
            screen.settleProgress = 0
            screen.islandReturnProgress = 0
            shrinkAnimation.restart()
        }
        onHasStartedPrintChanged: if (hasStartedPrint) printAnimation.restart()
        onIsSettlingChanged: if (isSettling) settleAnimation.restart()
        onIsReturningToIslandChanged: if (isReturningToIsland) islandAnimation.restart()
    }
    Component.onCompleted: timeline.appeared()
    Component.onDestruction: timeline.disappeared()

    NumberAnimation {
        id: shrinkAnimation
        target: screen; property: "shrinkProgress"; from: 0; to: 1; duration: 420; easing.type: Easing.InOutQuad
    }
    NumberAnimation {
        id: printAnimation
        target: screen; property: "printProgress"; from: 0; to: 1; duration: screen.printDurationMs; easing.type: Easing.InQuad
    }
    NumberAnimation {
        id: settleAnimation
        target: screen; property: "settleProgress"; to: 1; duration: Motion.springDuration(0.34, 0.88); easing.type: Easing.OutCubic
    }
    NumberAnimation {
        id: islandAnimation
        target: screen; property: "islandReturnProgress"; to: 1; duration: Motion.springDuration(0.34, 0.9); easing.type: Easing.OutCubic
    }

    Rectangle { anchors.fill: parent; color: Qt.rgba(8 / 255, 13 / 255, 40 / 255, 1) }

    // The camera frame: 373 × 518 (radius 48) → a 353 × 66 pill → the 122 × 36 island; its top stays at 12.
    Rectangle {
        id: cameraFrame
        z: 1
        readonly property real s: screen.shrinkProgress
        readonly property real i: screen.islandReturnProgress
        readonly property real h0: 518 - 452 * s
        readonly property real r0: 48 + (h0 / 2 - 48) * s
        readonly property real w0: 373 - 20 * s
        height: h0 + (36 - h0) * i
        width: w0 + (122 - w0) * i
        radius: r0 + (height / 2 - r0) * i
        x: 196.5 - width / 2
        y: 12
        color: "black"
    }

    // The print: the paper the photo becomes (portrait, or landscape for a landscape photo, as the
    // editor will show it), in a box as wide as the paper and paperHeight·p high whose top edge is
    // at 56 + 100·t, showing the lower part of the sheet first, as if it slid down out of the slot.
    // The window shows the part of the photo that will be saved, at its true proportions.
    readonly property var printLayout: EditorCatalog.printLayout(screen.store.transitionImage, T.PhotoFrameStyle.none)
    Item {
        id: printBox
        objectName: "printBox"
        z: 2
        visible: paperPhoto.hasImage
        readonly property real paperWidth: screen.printLayout.paperWidth
        readonly property real paperHeight: screen.printLayout.paperHeight
        width: paperWidth
        height: paperHeight * screen.printProgress
        x: 196.5 - width / 2
        y: 56 + 100 * screen.settleProgress
        clip: true
        Rectangle {
            // Shadow: black at 0.18, offset (0, 6).
            x: 0; y: printBox.height - printBox.paperHeight + 6
            width: printBox.paperWidth; height: printBox.paperHeight
            color: Qt.rgba(0, 0, 0, 0.18)
        }
        Rectangle {
            id: sheet
            objectName: "printSheet"
            x: 0; y: printBox.height - printBox.paperHeight
            width: printBox.paperWidth; height: printBox.paperHeight
            color: "white"
            CachedImage {
                id: paperPhoto
                objectName: "printPhoto"
                x: screen.printLayout.window.x; y: screen.printLayout.window.y
                width: screen.printLayout.window.width; height: screen.printLayout.window.height
                fillMode: CachedImage.PreserveAspectCrop
                sourceCrop: screen.printLayout.crop
                image: screen.store.transitionImage
            }
        }
    }
}
