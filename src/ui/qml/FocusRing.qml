// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick

// The keyboard focus ring: a light blue outline 3 points outside its parent, or 1 point inside it
// where the strip that holds the control would cut an outline outside.
Rectangle {
    objectName: "focusRing"
    property bool inside: false
    anchors.fill: parent
    anchors.margins: inside ? 1 : -3
    color: "transparent"
    border.width: 2
    border.color: Qt.rgba(140 / 255, 170 / 255, 1, 1)
    antialiasing: true
}
