// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick

// The edits put aside (newest first, at most a handful): each with its photo and when it was put
// aside, and a button that reopens it in the editor (the edit offered now, if any, is put aside in
// its place). Reached from the draft prompts; Close and Escape (through the root view) return to
// the prompt.
Item {
    id: sheet
    objectName: "setAsideDraftsSheet"
    // [{name, photo, time}] as DraftKeeper.setAsideDrafts lists them.
    property var drafts: []
    signal reopen(string name)
    signal closeRequested()
    width: 393
    height: 852

    Rectangle { anchors.fill: parent; color: Qt.rgba(0, 0, 0, 0.55) }
    MouseArea { anchors.fill: parent }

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
            spacing: 12
            Text {
                width: parent.width
                text: qsTrId("draft.setAside.title")
                color: "white"
                font.pixelSize: 19
                font.weight: Font.DemiBold
            }
            Repeater {
                model: sheet.drafts
                delegate: Item {
                    objectName: "setAsideDraft"
                    required property var modelData
                    width: column.width
                    height: 56
                    Rectangle {
                        id: thumbnailFrame
                        width: 56; height: 56; radius: 8
                        color: Qt.rgba(1, 1, 1, 0.08)
                        clip: true
                        Image {
                            anchors.fill: parent
                            source: modelData.photo
                            sourceSize: Qt.size(112, 112)
                            fillMode: Image.PreserveAspectCrop
                            asynchronous: true
                        }
                    }
                    Text {
                        x: thumbnailFrame.width + 12
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - x - openButton.width - 8
                        text: modelData.time
                        wrapMode: Text.WordWrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        color: Qt.rgba(1, 1, 1, 0.8)
                        font.pixelSize: 14
                    }
                    Rectangle {
                        id: openButton
                        objectName: "setAsideDraftOpen"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: 84; height: 36; radius: 18
                        color: Qt.rgba(1, 177 / 255, 60 / 255, 1)
                        Text {
                            anchors.centerIn: parent
                            text: qsTrId("draft.setAside.open")
                            color: Qt.rgba(8 / 255, 13 / 255, 40 / 255, 1)
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                        }
                        PressArea { anchors.fill: parent; ringRadius: 20; onActivated: sheet.reopen(modelData.name) }
                    }
                }
            }
            Rectangle {
                objectName: "setAsideDraftsClose"
                anchors.right: parent.right
                width: 112; height: 44; radius: 22
                color: Qt.rgba(1, 1, 1, 0.1)
                Text {
                    anchors.centerIn: parent
                    text: qsTrId("common.close")
                    color: "white"
                    font.pixelSize: 15
                }
                PressArea { anchors.fill: parent; ringRadius: 25; onActivated: sheet.closeRequested() }
            }
        }
    }
}
