// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick

// The focus reticle: a 62 × 62 rounded square outline with four bars, in (255, 177, 60), over a
// soft dark shadow (black at 0.24, one point lower).
Item {
    id: reticle
    width: 62
    height: 62
    readonly property color tint: Qt.rgba(1, 177 / 255, 60 / 255, 1)

    Repeater {
        model: [{ "dy": 1, "color": Qt.rgba(0, 0, 0, 0.24) }, { "dy": 0, "color": reticle.tint }]
        delegate: Item {
            required property var modelData
            width: 62
            height: 62
            y: modelData.dy
            Rectangle {
                anchors.fill: parent
                radius: 8
                color: "transparent"
                border.width: 1.8
                border.color: parent.modelData.color
            }
            Rectangle { width: 2; height: 15; x: 30; y: -7.5; color: parent.modelData.color }
            Rectangle { width: 2; height: 15; x: 30; y: 62 - 7.5; color: parent.modelData.color }
            Rectangle { width: 15; height: 2; x: -7.5; y: 30; color: parent.modelData.color }
            Rectangle { width: 15; height: 2; x: 62 - 7.5; y: 30; color: parent.modelData.color }
        }
    }
}
