// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo

// A named symbol ("chevron.left", "xmark") drawn in one colour at the item's size.
Image {
    id: icon
    property string name: ""
    property color color: "white"
    readonly property string colorHex: color.toString().substring(1)
    width: 20; height: 20
    sourceSize: Qt.size(Math.ceil(width * 2), Math.ceil(height * 2))
    source: name.length > 0 ? "image://assets/icon/" + name + "/" + colorHex : ""
    fillMode: Image.PreserveAspectFit
    smooth: true
}
