// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick

// A round handle on a selected object: a symbol in a 28-point circle. `symbol` names what it
// does ("xmark" deletes, "arrow.clockwise" turns, "eye.slash" hides).
Rectangle {
    id: handle
    property string symbol: "xmark"
    width: 28; height: 28; radius: 14
    color: Qt.rgba(0, 0, 0, 0.62)
    border.color: Qt.rgba(1, 1, 1, 0.9)
    border.width: 1.5
    Accessible.role: Accessible.Button
    Accessible.name: symbol

    Text {
        anchors.centerIn: parent
        color: "white"
        font.pixelSize: 15
        font.bold: true
        text: handle.symbol === "xmark" ? "\u2715" : handle.symbol === "arrow.clockwise" ? "\u21bb" : "\u2298"
    }
}
