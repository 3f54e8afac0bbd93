// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo
import Tessivo.Types

// The camera switch: the "switch" track with the "ic_dot" knob on the side of the active camera;
// dimmed and inert while there is only one camera (or none).
Item {
    id: control
    required property CameraController camera
    objectName: "cameraSwitch"
    readonly property bool usable: camera.isReady && !camera.isSwitchingCamera && camera.canSwitchCamera
    Accessible.role: Accessible.Button
    Accessible.name: qsTrId("camera.switch")
    Accessible.description: usable ? "" : qsTrId("camera.switch.single")
    width: 82
    height: 38
    opacity: enabled && usable ? 1 : 0.55

    Image {
        width: 82; height: 32
        anchors.centerIn: parent
        source: "image://assets/switch"
        sourceSize: Qt.size(164, 64)
    }
    Image {
        width: 48; height: 32
        y: 3
        x: (82 - width) / 2 + (control.camera.isFrontCamera ? 17 : -17)
        source: "image://assets/ic_dot"
        sourceSize: Qt.size(96, 64)
        Behavior on x { NumberAnimation { duration: Motion.springDuration(0.24, 0.84); easing.type: Easing.OutCubic } }
    }
    PressArea {
        anchors.fill: parent
        enabled: control.usable
        ringRadius: 19
        onActivated: {
            if (!control.camera.isReady || control.camera.isSwitchingCamera) return
            control.camera.isSwitchingCamera = true
            control.camera.switchCamera()
        }
    }
}
