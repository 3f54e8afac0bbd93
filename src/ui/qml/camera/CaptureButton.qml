// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo

// The shutter: a dark disc of 83, on it an amber disc of 72 ringed in dark with a soft shadow, and
// a small red rounded square in the centre.
Item {
    id: button
    signal pressed()
    property bool isRecording: false
    property real progress: 0
    width: 83
    height: 83

    Rectangle { anchors.fill: parent; radius: width / 2; color: Qt.rgba(0, 0, 0, 0.42) }
    // Shadow of the amber disc: black at 0.2, offset (0, 2).
    Rectangle {
        width: 75; height: 75; radius: width / 2
        x: (83 - width) / 2; y: (83 - height) / 2 + 2
        color: Qt.rgba(0, 0, 0, 0.2)
    }
    Rectangle {
        width: 75; height: 75; radius: width / 2
        x: (83 - width) / 2; y: (83 - height) / 2
        color: Qt.rgba(1, 177 / 255, 60 / 255, 1)
        border.width: 3
        border.color: Qt.rgba(0, 0, 0, 0.42)
    }
    Rectangle {
        width: 16; height: 16; radius: 8
        anchors.centerIn: parent
        color: Qt.rgba(178 / 255, 36 / 255, 33 / 255, 1)
    }
    PressArea {
        objectName: "shutterArea"
        anchors.fill: parent
        ringRadius: width / 2 + 3
        onActivated: button.pressed()
    }
}
