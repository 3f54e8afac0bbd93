// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Shapes

// A turning white arc over a dark halo: seen on the dark panels, on a light photo and on the paper
// alike (the stock busy indicator is dark grey and disappears on dark backgrounds).
Item {
    id: ring
    property bool running: visible
    property real thickness: 3
    implicitWidth: 28; implicitHeight: 28

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.color: Qt.rgba(0, 0, 0, 0.35)
        border.width: ring.thickness + 2
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: 1
        radius: width / 2
        color: "transparent"
        border.color: Qt.rgba(1, 1, 1, 0.25)
        border.width: ring.thickness
    }
    Shape {
        id: arc
        anchors.fill: parent
        ShapePath {
            strokeColor: "white"
            strokeWidth: ring.thickness
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: arc.width / 2; centerY: arc.height / 2
                radiusX: arc.width / 2 - 1 - ring.thickness / 2; radiusY: radiusX
                startAngle: -90; sweepAngle: 100
            }
        }
        RotationAnimator on rotation {
            running: ring.running
            from: 0; to: 360; duration: 900
            loops: Animation.Infinite
        }
    }
}
