// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo
import Tessivo.Types

// The live area of the camera (307 × 478 in a phone window, larger in a wide one): the camera
// picture while the camera is ready, the "home" artwork while it starts, and a plain message when
// there is no camera (missing or busy),
// with a button that opens a photo instead; the focus reticle pulses where the picture was tapped.
// The picture is shown in the shape of the print it will become (a 16:9 or 4:3 webcam gives a
// landscape print and is shown whole, letterboxed in the live area; a frame beyond 9:16…16:9 is
// cut to the print's centred window), so the viewport shows exactly what a capture keeps.
Item {
    id: viewport
    required property TessivoStore store
    required property CameraController camera
    property var focusLocation: null
    property int focusRun: 0
    property bool focusPulse: false
    readonly property color background: Qt.rgba(8 / 255, 13 / 255, 40 / 255, 1)
    // Asks for a photo from the library when there is no camera.
    signal openLibrary()
    readonly property var printLayout: EditorCatalog.printLayout(camera.previewSnapshot, T.PhotoFrameStyle.none)
    readonly property real pictureAspect: printLayout.window.width / printLayout.window.height
    readonly property real pictureWidth: Math.min(width, height * pictureAspect)
    readonly property real pictureHeight: pictureWidth / pictureAspect
    readonly property bool hasSnapshot: ImageKeys.key(camera.previewSnapshot) !== ""
    width: 307
    height: 478
    clip: true

    function showFocusReticle(location) {
        const x = Math.max(0, Math.min(width, location.x))
        const y = Math.max(0, Math.min(height, location.y))
        focusRun += 1
        const run = focusRun
        fade.stop()  // a tap while the last reticle fades shows the new one, which that fade must not hide
        reticle.opacity = 0.55
        reticle.scale = 1.16
        focusPulse = false
        focusLocation = Qt.point(x, y)
        focusPulse = true
        pulse.restart()
        hideTimer.run = run
        hideTimer.restart()
    }

    Rectangle { anchors.fill: parent; color: "black" }
    Image {
        anchors.fill: parent
        visible: (!viewport.camera.isReady || !preview.hasPicture) && !viewport.camera.isUnavailable
        source: "image://assets/home"
        sourceSize: Qt.size(614, 956)
        fillMode: Image.PreserveAspectCrop
    }
    CameraPreview {
        id: preview
        objectName: "cameraPreview"
        // Before the first snapshot the live area is filled; then the print's shape, centred.
        width: viewport.hasSnapshot ? viewport.pictureWidth : viewport.width
        height: viewport.hasSnapshot ? viewport.pictureHeight : viewport.height
        anchors.centerIn: parent
        visible: viewport.camera.isReady
        camera: viewport.camera
        onTapped: (location) => viewport.showFocusReticle(Qt.point(location.x + x, location.y + y))
    }
    Column {
        objectName: "noCameraMessage"
        visible: viewport.camera.isUnavailable
        width: parent.width - 48
        anchors.centerIn: parent
        spacing: 12
        SymbolIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 44; height: 44
            name: "camera.rotate"
            color: Qt.rgba(1, 1, 1, 0.35)
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: qsTrId("camera.none.title")
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 18
            font.weight: Font.DemiBold
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: qsTrId("camera.none.message")
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.7)
            font.pixelSize: 14
        }
        Rectangle {
            objectName: "noCameraOpenPhoto"
            anchors.horizontalCenter: parent.horizontalCenter
            width: openLabel.implicitWidth + 32; height: 38; radius: 19
            color: Qt.rgba(1, 0.694, 0.235, openArea.pressed ? 0.8 : 1)
            Text {
                id: openLabel
                anchors.centerIn: parent
                text: qsTrId("history.choosePhoto")
                textFormat: Text.PlainText
                color: Qt.rgba(8 / 255, 13 / 255, 40 / 255, 1)
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            PressArea {
                id: openArea
                anchors.fill: parent
                enabled: viewport.camera.isUnavailable
                ringRadius: 22
                onActivated: viewport.openLibrary()
            }
        }
    }
    FocusReticle {
        id: reticle
        visible: viewport.focusLocation !== null
        x: viewport.focusLocation ? viewport.focusLocation.x - 31 : 0
        y: viewport.focusLocation ? viewport.focusLocation.y - 31 : 0
    }
    ParallelAnimation {
        id: pulse
        NumberAnimation { target: reticle; property: "scale"; to: 0.78; duration: Motion.springDuration(0.24, 0.66); easing.type: Easing.OutBack }
        NumberAnimation { target: reticle; property: "opacity"; to: 0.95; duration: 240; easing.type: Easing.OutCubic }
    }
    Timer {
        id: hideTimer
        property int run: 0
        interval: 820
        onTriggered: if (run === viewport.focusRun) fade.restart()
    }
    SequentialAnimation {
        id: fade
        NumberAnimation { target: reticle; property: "opacity"; to: 0; duration: 240; easing.type: Easing.OutCubic }
        ScriptAction { script: if (hideTimer.run === viewport.focusRun) viewport.focusLocation = null }
    }
    // Continuous rounded corners of radius 6, cut in the page colour.
    Rectangle {
        anchors.fill: parent
        anchors.margins: -6
        radius: 12
        color: "transparent"
        border.width: 6
        border.color: viewport.background
    }
}
