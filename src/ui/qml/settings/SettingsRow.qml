// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo

// One row of the settings screen: a symbol, a title and a chevron on a glass capsule.
Item {
    id: row
    property string titleKey: ""
    property string systemImage: ""
    signal activated()
    width: 337
    height: 62

    Rectangle {
        anchors.fill: parent
        radius: 20
        color: Qt.rgba(1, 1, 1, area.pressed ? 0.14 : 0.07)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.12)
    }
    Rectangle {
        id: badge
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        width: 36
        height: 36
        radius: 18
        color: Qt.rgba(1, 0.694, 0.235, 0.16)
        Image {
            anchors.centerIn: parent
            width: 20
            height: 20
            source: "image://assets/icon/" + row.systemImage + "/FFFFB13C"
            sourceSize: Qt.size(40, 40)
        }
    }
    Text {
        anchors.left: badge.right
        anchors.leftMargin: 14
        anchors.right: chevron.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: qsTrId(row.titleKey)
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: "white"
        font.pixelSize: 17
        font.weight: Font.DemiBold
    }
    Image {
        id: chevron
        anchors.right: parent.right
        anchors.rightMargin: 18
        anchors.verticalCenter: parent.verticalCenter
        width: 14
        height: 14
        source: "image://assets/icon/chevron.right/66FFFFFF"
        sourceSize: Qt.size(28, 28)
    }
    PressArea {
        id: area
        anchors.fill: parent
        ringRadius: 23
        onActivated: row.activated()
    }
}
