// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick

// Asked when a photo is opened (named at start, handed over, dropped, pasted, picked from the saved
// photos) while the edit kept from the last run waits: continue that edit, or put it aside and open
// the new photo. Put aside, the edit is kept and can be reopened from the list the link opens. A
// dark card over a dimmed screen, like the draft prompt; one of the choices must be made (taps
// beside the card and Escape do nothing).
Item {
    id: prompt
    objectName: "draftChoicePrompt"
    // The photo that waits, by file name; empty for pasted image data.
    property string photoName: ""
    property int setAsideCount: 0
    signal continueEditing()
    signal openPhoto()
    signal showSetAside()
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
                text: qsTrId("draft.choice.title")
                color: "white"
                font.pixelSize: 19
                font.weight: Font.DemiBold
                wrapMode: Text.WordWrap
            }
            Text {
                objectName: "draftChoiceMessage"
                width: parent.width
                text: prompt.photoName.length > 0 ? qsTrId("draft.choice.message").arg(prompt.photoName)
                                                  : qsTrId("draft.choice.messageUnnamed")
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.72)
                font.pixelSize: 14
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "draftChoiceSetAside"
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
                    objectName: "draftChoiceContinue"
                    width: 128; height: 44; radius: 22
                    color: Qt.rgba(1, 1, 1, 0.1)
                    Text {
                        anchors.centerIn: parent
                        width: parent.width - 16
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        text: qsTrId("draft.choice.continue")
                        color: "white"
                        font.pixelSize: 15
                    }
                    PressArea { anchors.fill: parent; ringRadius: 25; onActivated: prompt.continueEditing() }
                }
                Rectangle {
                    objectName: "draftChoiceOpen"
                    width: 128; height: 44; radius: 22
                    color: Qt.rgba(1, 177 / 255, 60 / 255, 1)
                    Text {
                        anchors.centerIn: parent
                        width: parent.width - 16
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        text: qsTrId("draft.choice.open")
                        color: Qt.rgba(8 / 255, 13 / 255, 40 / 255, 1)
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                    }
                    PressArea { anchors.fill: parent; ringRadius: 25; onActivated: prompt.openPhoto() }
                }
            }
        }
    }
}
