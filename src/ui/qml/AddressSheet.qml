// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo
import Tessivo.Types

// Shown when nothing on this computer opens an address (a web page, a mail address, a folder): the
// address in a small card, selectable, with a button that copies it and one that closes the card.
Item {
    id: sheet
    objectName: "addressSheet"
    property string address: ""
    property bool shown: false
    property bool copied: false
    signal closeRequested()

    function show(text) {
        address = text
        copied = false
        shown = true
    }

    visible: opacity > 0
    // While it fades out, clicks go to what is under it.
    enabled: shown
    opacity: shown ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.InOutQuad } }

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.5)
        MouseArea { anchors.fill: parent; enabled: sheet.shown; onClicked: sheet.closeRequested() }
    }
    Rectangle {
        id: card
        width: 320
        height: column.height + 40
        anchors.centerIn: parent
        radius: 22
        color: Qt.rgba(22 / 255, 30 / 255, 68 / 255, 1)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.1)
        MouseArea { anchors.fill: parent }
        Column {
            id: column
            x: 20; y: 20
            width: card.width - 40
            spacing: 12
            Text {
                width: parent.width
                text: qsTrId("links.noHandler.message")
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: Qt.rgba(1, 1, 1, 0.75)
                font.pixelSize: 15
            }
            Rectangle {
                width: parent.width
                height: addressText.height + 20
                radius: 12
                color: Qt.rgba(1, 1, 1, 0.08)
                TextEdit {
                    id: addressText
                    objectName: "addressText"
                    x: 12; y: 10
                    width: parent.width - 24
                    text: sheet.address
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.WrapAnywhere
                    color: "white"
                    selectionColor: Qt.rgba(109 / 255, 128 / 255, 1, 0.6)
                    font.pixelSize: 15
                }
            }
            Row {
                spacing: 10
                Rectangle {
                    objectName: "addressCopyButton"
                    width: (column.width - 10) / 2; height: 42; radius: 21
                    color: Qt.rgba(1, 0.694, 0.235, copyArea.pressed ? 0.8 : 1)
                    Row {
                        anchors.centerIn: parent
                        spacing: 6
                        SymbolIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 16; height: 16
                            name: sheet.copied ? "checkmark" : "doc.on.doc"
                            color: Qt.rgba(8 / 255, 13 / 255, 40 / 255, 1)
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: sheet.copied ? qsTrId("links.copied") : qsTrId("links.copy")
                            textFormat: Text.PlainText
                            color: Qt.rgba(8 / 255, 13 / 255, 40 / 255, 1)
                            font.pixelSize: 16
                            font.weight: Font.DemiBold
                        }
                    }
                    PressArea {
                        id: copyArea
                        anchors.fill: parent
                        enabled: sheet.shown
                        ringRadius: 24
                        onActivated: sheet.copied = AppLinks.copyToClipboard(sheet.address)
                    }
                }
                Rectangle {
                    objectName: "addressCloseButton"
                    width: (column.width - 10) / 2; height: 42; radius: 21
                    color: Qt.rgba(1, 1, 1, closeArea.pressed ? 0.16 : 0.1)
                    Text {
                        anchors.centerIn: parent
                        text: qsTrId("common.close")
                        textFormat: Text.PlainText
                        color: "white"
                        font.pixelSize: 16
                        font.weight: Font.DemiBold
                    }
                    PressArea {
                        id: closeArea
                        anchors.fill: parent
                        enabled: sheet.shown
                        ringRadius: 24
                        onActivated: sheet.closeRequested()
                    }
                }
            }
        }
    }
}
