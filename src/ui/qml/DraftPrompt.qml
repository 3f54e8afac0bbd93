// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick

// Offers the edit that was open when the app last closed: a dark card over a dimmed screen with
// the two choices, which Tab and Enter reach too. Taps beside the card and Escape do nothing; one
// of the choices must be made. A link opens the edits put aside, when there are any.
Item {
    id: prompt
    objectName: "draftPrompt"
    signal continueEditing()
    signal discard()
    signal showSetAside()
    property int setAsideCount: 0
    width: 393
    height: 852

    Rectangle { anchors.fill: parent; color: Qt.rgba(0, 0, 0, 0.55) }
    MouseArea { anchors.fill: parent }  // keeps taps off the screen below

    Rectangle {
        id: card
        width: 313
        height: column.implicitHeight + 44
        anchors.centerIn: parent
        radius: 22
        color: Qt.rgba(24 / 255, 30 / 255, 62 / 255, 1)
        border.color: Qt.rgba(1, 1, 1, 0.08)
        Column {
            id: column
            x: 22; y: 22
            width: card.width - 44
            spacing: 10
            Text {
                width: parent.width
                text: qsTrId("draft.prompt.title")
                color: "white"
                font.pixelSize: 19
                font.weight: Font.DemiBold
                wrapMode: Text.WordWrap
            }
            Text {
                width: parent.width
                text: qsTrId("draft.prompt.message")
                color: Qt.rgba(1, 1, 1, 0.72)
                font.pixelSize: 14
                wrapMode: Text.WordWrap
            }
            Text {
                objectName: "draftPromptSetAside"
                visible: prompt.setAsideCount > 0
                text: qsTrId("draft.setAside.link").arg(prompt.setAsideCount)
                color: Qt.rgba(1, 177 / 255, 60 / 255, 1)
                font.pixelSize: 14
                font.underline: true
                PressArea { anchors.fill: parent; anchors.margins: -6; ringRadius: 6; onActivated: prompt.showSetAside() }
            }
            Item { width: 1; height: 6 }
            Row {
                spacing: 12
                anchors.right: parent.right
                Rectangle {
                    objectName: "draftDiscard"
                    width: 112; height: 44; radius: 22
                    color: Qt.rgba(1, 1, 1, 0.1)
                    Text {
                        anchors.centerIn: parent
                        text: qsTrId("draft.prompt.discard")
                        color: "white"
                        font.pixelSize: 15
                    }
                    PressArea { anchors.fill: parent; ringRadius: 25; onActivated: prompt.discard() }
                }
                Rectangle {
                    objectName: "draftContinue"
                    width: 112; height: 44; radius: 22
                    color: Qt.rgba(1, 177 / 255, 60 / 255, 1)
                    Text {
                        anchors.centerIn: parent
                        text: qsTrId("draft.prompt.continue")
                        color: Qt.rgba(8 / 255, 13 / 255, 40 / 255, 1)
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                    }
                    PressArea { anchors.fill: parent; ringRadius: 25; onActivated: prompt.continueEditing() }
                }
            }
        }
    }
}
