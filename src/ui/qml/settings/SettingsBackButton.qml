// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo

// The round glass button with an icon at the top left of the settings screen.
Item {
    id: button
    property string symbol: "chevron.left"
    property real iconSize: 19
    signal clicked()
    width: 42
    height: 42

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Qt.rgba(1, 1, 1, area.pressed ? 0.22 : 0.12)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.22)
    }
    Image {
        anchors.centerIn: parent
        width: button.iconSize
        height: button.iconSize
        source: "image://assets/icon/" + button.symbol + "/FFFFFFFF"
        sourceSize: Qt.size(button.iconSize * 2, button.iconSize * 2)
    }
    PressArea {
        id: area
        anchors.fill: parent
        ringRadius: width / 2 + 3
        onActivated: button.clicked()
    }
}
