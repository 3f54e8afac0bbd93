// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo

// After a save: where the photo went ("Saved to ~/Pictures/Tessivo") and a button that opens the
// folder, in the toast's capsule of black at 72 %. It stays 4.5 s, longer while the pointer is
// over it.
Rectangle {
    id: toast
    objectName: "savedToast"
    property string folder: ""
    property bool shown: false
    signal openFolder()
    readonly property int durationMs: 4500

    function show() {
        shown = true
        hideTimer.restart()
    }
    function hide() {
        shown = false
        hideTimer.stop()
    }

    width: row.width + 28
    height: 44
    radius: height / 2
    color: Qt.rgba(0, 0, 0, 0.72)
    opacity: shown ? 1 : 0
    scale: shown ? 1 : 0.92
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.InOutQuad } }
    Behavior on scale { NumberAnimation { duration: 180; easing.type: Easing.OutQuad } }

    Timer { id: hideTimer; interval: toast.durationMs; onTriggered: if (hover.hovered) restart(); else toast.shown = false }
    HoverHandler { id: hover }

    Row {
        id: row
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        Text {
            objectName: "savedToastText"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 230)
            elide: Text.ElideMiddle
            text: qsTrId("save.toast.savedTo").arg(toast.folder)
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
        Rectangle {
            objectName: "savedToastOpenFolder"
            anchors.verticalCenter: parent.verticalCenter
            width: openLabel.implicitWidth + 20
            height: 28
            radius: 14
            color: Qt.rgba(1, 0.694, 0.235, openArea.pressed ? 0.8 : 1)
            Text {
                id: openLabel
                anchors.centerIn: parent
                text: qsTrId("save.toast.showFolder")
                textFormat: Text.PlainText
                color: Qt.rgba(8 / 255, 13 / 255, 40 / 255, 1)
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
            PressArea {
                id: openArea
                anchors.fill: parent
                enabled: toast.shown
                ringRadius: 17
                onActivated: toast.openFolder()
            }
        }
    }
}
