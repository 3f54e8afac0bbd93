// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick

// The brush guide on the photo: "brush over a subject" until the first stroke, and a pulsing
// dot while a brushed stroke is being identified.
Rectangle {
    id: guide
    property bool identifying: false
    height: 30
    width: row.implicitWidth + 24
    radius: height / 2
    color: Qt.rgba(0, 0, 0, 0.55)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8
        Rectangle {
            width: 8; height: 8; radius: 4
            anchors.verticalCenter: parent.verticalCenter
            color: Qt.rgba(0.52, 0.90, 0.64, 1)
            SequentialAnimation on opacity {
                running: guide.identifying && guide.visible
                loops: Animation.Infinite
                NumberAnimation { to: 0.25; duration: 450 }
                NumberAnimation { to: 1; duration: 450 }
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            color: "white"
            font.pixelSize: 13
            font.weight: Font.Medium
            text: qsTrId("entity.brush.hint")
        }
    }
}
