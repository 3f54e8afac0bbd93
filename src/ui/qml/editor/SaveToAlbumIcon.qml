// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo
import QtQuick.Shapes

// The save button's glyph in a 24 × 24 frame: a photo card with an arrow into it.
Item {
    width: 24; height: 24
    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: "white"; strokeWidth: 2; fillColor: "transparent"
            capStyle: ShapePath.RoundCap; joinStyle: ShapePath.RoundJoin
            startX: 8; startY: 5
            PathLine { x: 4; y: 5 }
            PathLine { x: 4; y: 20 }
            PathLine { x: 20; y: 20 }
            PathLine { x: 20; y: 5 }
            PathLine { x: 16; y: 5 }
        }
        ShapePath {
            strokeColor: "white"; strokeWidth: 2; fillColor: "transparent"
            capStyle: ShapePath.RoundCap; joinStyle: ShapePath.RoundJoin
            startX: 12; startY: 2
            PathLine { x: 12; y: 13 }
            PathMove { x: 8; y: 9.5 }
            PathLine { x: 12; y: 13.5 }
            PathLine { x: 16; y: 9.5 }
        }
    }
}
