// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick

// The launch screen's start button, morphing into the 83-point capture circle as progress goes 0 → 1.
Item {
    id: root
    property real progress: 0
    readonly property size startSize: Qt.size(198, 97)
    readonly property real captureDiameter: 83
    readonly property real p: Math.max(0, Math.min(1, progress))
    readonly property real s: p * p * (3 - 2 * p)
    readonly property real fadeInput: Math.max(0, Math.min(1, (progress - 0.62) / 0.34))
    readonly property real imageOpacity: 1 - fadeInput * fadeInput * (3 - 2 * fadeInput)

    width: startSize.width - (startSize.width - captureDiameter) * s
    height: startSize.height - (startSize.height - captureDiameter) * s
    Accessible.name: "Start"
    Accessible.role: Accessible.Button

    // The capture circle it becomes.
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: "white"
        opacity: root.s
    }
    Rectangle {
        id: clip
        anchors.fill: parent
        radius: height / 2
        clip: true
        color: "transparent"
        opacity: root.imageOpacity
        Image {
            anchors.fill: parent
            source: "image://assets/btn_start"
            sourceSize: Qt.size(396, 194)
            fillMode: Image.Stretch
            smooth: true
        }
        Text {
            // The artwork is a plain pill: the word says what it does.
            objectName: "startLabel"
            z: 1
            anchors.centerIn: parent
            text: qsTrId("launch.start")
            color: "white"
            style: Text.Raised
            styleColor: Qt.rgba(0.49, 0.08, 0.08, 0.35)
            font.pixelSize: 26
            font.weight: Font.Bold
        }
        Rectangle {  // shown only while the artwork is missing
            anchors.fill: parent
            radius: height / 2
            visible: parent.children[0].status !== Image.Ready
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(1, 0.694, 0.235, 1) }
                GradientStop { position: 1; color: Qt.rgba(0.698, 0.141, 0.129, 1) }
            }
        }
    }
}
