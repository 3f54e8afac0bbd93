// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo

// A horizontal slider for the panels. A drag moves the value by the distance moved (a tap moves
// nothing); it reports the drag's start, each new value (clamped to from … to) and its end.
Item {
    id: slider
    property real from: 0
    property real to: 1
    property real value: 0
    // Where the filled part of the track starts (the neutral value), default the start.
    property real origin: from
    readonly property bool pressed: area.pressed
    signal began()
    signal moved(real value)
    signal ended()
    width: 337; height: 24

    function position(v) { return (Math.max(from, Math.min(to, v)) - from) / Math.max(1e-9, to - from) }
    readonly property real handleSize: 22
    readonly property real trackWidth: width - handleSize

    Rectangle {
        x: slider.handleSize / 2; width: slider.trackWidth
        height: 4; radius: 2
        anchors.verticalCenter: parent.verticalCenter
        color: Qt.rgba(1, 1, 1, 0.18)
    }
    Rectangle {
        readonly property real a: slider.handleSize / 2 + slider.trackWidth * slider.position(slider.origin)
        readonly property real b: slider.handleSize / 2 + slider.trackWidth * slider.position(slider.value)
        x: Math.min(a, b); width: Math.abs(b - a)
        height: 4; radius: 2
        anchors.verticalCenter: parent.verticalCenter
        color: Qt.rgba(109 / 255, 128 / 255, 1, 1)
    }
    Rectangle {
        id: handle
        width: slider.handleSize; height: slider.handleSize; radius: width / 2
        x: slider.trackWidth * slider.position(slider.value)
        anchors.verticalCenter: parent.verticalCenter
        color: "white"
        border.color: Qt.rgba(0, 0, 0, 0.2)
        scale: area.pressed ? 1.12 : 1
    }
    MouseArea {
        id: area
        anchors.fill: parent
        anchors.topMargin: -10; anchors.bottomMargin: -10
        preventStealing: true
        property real startX: 0
        property real startValue: 0
        onPressed: (mouse) => {
            startX = mouse.x
            startValue = slider.value
            slider.began()
        }
        onPositionChanged: (mouse) => {
            if (!pressed) return
            const v = startValue + (mouse.x - startX) / Math.max(1, slider.trackWidth) * (slider.to - slider.from)
            slider.moved(Math.max(slider.from, Math.min(slider.to, v)))
        }
        onReleased: slider.ended()
        onCanceled: slider.ended()
    }
}
