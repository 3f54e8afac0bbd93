// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick

// Lays its content out in the 393 × 852 design space, scaled uniformly by
// min(height / 852, width / 393) about its centre and centred; black around it.
// A window wider than tall with room for a stage beside the phone column is laid out wide: the
// design space grows to fill the window at one pixel a point (less when the window is under 852
// pixels high), so that the controls keep a desktop size and the screens place their photo in the
// room beside the column (ContentView says where).
Rectangle {
    id: root
    color: "black"
    default property alias content: space.data
    readonly property real designWidth: 393
    readonly property real designHeight: 852
    readonly property real wideScale: Math.min(1, height / designHeight)
    readonly property bool wide: width > height && width >= 2 * designWidth * wideScale
    readonly property real scaleFactor: wide ? wideScale : Math.min(height / designHeight, width / designWidth)
    // The design space's size in points: 393 × 852, or the whole window when wide.
    readonly property real spaceWidth: wide ? width / scaleFactor : designWidth
    readonly property real spaceHeight: wide ? height / scaleFactor : designHeight

    Item {
        id: space
        width: root.spaceWidth
        height: root.spaceHeight
        anchors.centerIn: parent
        scale: root.scaleFactor
        transformOrigin: Item.Center
    }
}
