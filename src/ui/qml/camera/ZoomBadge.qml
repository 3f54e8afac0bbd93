// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo.Types

// The zoom shown to the user: "1x" within 0.05 of 1 (29 wide), else one decimal (46 wide), on a
// capsule of black at 0.34.
Rectangle {
    id: badge
    property real factor: 1
    readonly property bool isOne: Math.abs(factor - 1) < 0.05
    width: isOne ? 29 : 46
    height: 29
    radius: height / 2
    color: Qt.rgba(0, 0, 0, 0.34)
    Behavior on width { NumberAnimation { duration: Motion.springDuration(0.24, 0.86); easing.type: Easing.OutCubic } }
    Text {
        anchors.centerIn: parent
        text: badge.isOne ? "1x" : badge.factor.toFixed(1) + "x"
        color: "white"
        font.pixelSize: 13
        font.weight: Font.Medium
    }
}
