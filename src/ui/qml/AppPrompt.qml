// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo

// A confirmation in the app's own look: a dark card over a dimmed screen with a title, a message,
// a cancel button and a confirm button (red when `destructive`). It fades and grows in over
// 0.18 s. A tap beside the card, Escape (through the root view) and the cancel button cancel.
Item {
    id: prompt
    property bool shown: false
    property string title: ""
    property string message: ""
    property string cancelText: qsTrId("common.cancel")
    property string confirmText: qsTrId("common.confirm")
    property bool destructive: false
    signal cancelled()
    signal confirmed()

    component PromptButton: Rectangle {
        id: button
        property string label: ""
        property color textColor: "white"
        property color fill: Qt.rgba(1, 1, 1, 0.1)
        signal activated()
        height: 44
        radius: 22
        color: area.pressed ? Qt.lighter(fill, 1.3) : fill
        Text {
            anchors.centerIn: parent
            width: parent.width - 16
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: button.label
            textFormat: Text.PlainText
            color: button.textColor
            font.pixelSize: 16
            font.weight: Font.DemiBold
        }
        PressArea {
            id: area
            anchors.fill: parent
            enabled: button.enabled
            ringRadius: 25
            onActivated: button.activated()
        }
    }

    visible: opacity > 0
    // While it fades out, clicks go to what is under it.
    enabled: shown
    opacity: shown ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.InOutQuad } }

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.55)
        MouseArea {
            objectName: "promptBackdrop"
            anchors.fill: parent
            enabled: prompt.shown
            onClicked: prompt.cancelled()
        }
    }
    Rectangle {
        id: card
        objectName: "promptCard"
        width: 300
        height: column.height + 40
        anchors.centerIn: parent
        radius: 22
        color: Qt.rgba(22 / 255, 30 / 255, 68 / 255, 1)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.1)
        scale: prompt.shown ? 1 : 0.94
        Behavior on scale { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }
        // Taps on the card stay on it.
        MouseArea { anchors.fill: parent }

        Column {
            id: column
            x: 22; y: 22
            width: card.width - 44
            spacing: 10
            Text {
                width: parent.width
                text: prompt.title
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                color: "white"
                font.pixelSize: 18
                font.weight: Font.DemiBold
            }
            Text {
                width: parent.width
                text: prompt.message
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                color: Qt.rgba(1, 1, 1, 0.72)
                font.pixelSize: 15
            }
            Item { width: 1; height: 6 }
            Row {
                spacing: 10
                PromptButton {
                    objectName: "promptCancel"
                    width: (column.width - 10) / 2
                    enabled: prompt.shown
                    label: prompt.cancelText
                    onActivated: prompt.cancelled()
                }
                PromptButton {
                    objectName: "promptConfirm"
                    width: (column.width - 10) / 2
                    enabled: prompt.shown
                    label: prompt.confirmText
                    fill: prompt.destructive ? Qt.rgba(178 / 255, 36 / 255, 33 / 255, 1) : Qt.rgba(1, 0.694, 0.235, 1)
                    textColor: prompt.destructive ? "white" : Qt.rgba(8 / 255, 13 / 255, 40 / 255, 1)
                    onActivated: prompt.confirmed()
                }
            }
        }
    }
}
