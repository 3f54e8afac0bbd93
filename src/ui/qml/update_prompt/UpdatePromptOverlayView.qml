// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo
import Tessivo.Types

// The update prompt: a modal card over a darkened backdrop that covers the whole window. It
// appears at once when a prompt arrives and leaves with a 0.18 s ease-in-out (scale to 0.96 and
// fade) when the prompt is gone; the card keeps the last prompt's texts while it leaves. A
// required prompt has no close button and ignores taps on the backdrop. Remote texts are plain.
Item {
    id: overlay
    objectName: "updatePromptOverlay"
    // The prompt's fields (store.updatePromptView); empty when there is none.
    property var prompt: ({})
    // Scale of the 393 × 852 design space in this window.
    property real designScale: 1
    signal dismiss()
    signal openUpdate()

    function isPrompt(p) { return p !== undefined && p !== null && p.version !== undefined }
    readonly property bool presented: isPrompt(prompt)
    property var shownPrompt: ({})
    readonly property bool isRequired: shownPrompt.isRequired === true

    // 1 while shown; 0.96 at the end of the exit.
    property real exitScale: 1

    visible: opacity > 0
    opacity: 0
    onPresentedChanged: refresh()
    Component.onCompleted: refresh()
    function refresh() {
        if (presented) {
            exit.stop()
            shownPrompt = prompt
            opacity = 1
            exitScale = 1
        } else if (opacity > 0) {
            exit.restart()
        }
    }
    // The card keeps the last prompt's texts while it leaves.
    onPromptChanged: if (isPrompt(prompt)) shownPrompt = prompt

    ParallelAnimation {
        id: exit
        NumberAnimation { target: overlay; property: "opacity"; to: 0; duration: 180; easing.type: Easing.InOutQuad }
        NumberAnimation { target: overlay; property: "exitScale"; to: 0.96; duration: 180; easing.type: Easing.InOutQuad }
    }

    // Backdrop: a light veil for the material, then black at 62 %.
    Rectangle { anchors.fill: parent; color: Qt.rgba(1, 1, 1, 0.06) }
    Rectangle { anchors.fill: parent; color: Qt.rgba(0, 0, 0, 0.62) }
    MouseArea {
        objectName: "updatePromptBackdrop"
        anchors.fill: parent
        enabled: overlay.presented
        onClicked: if (!overlay.isRequired) overlay.dismiss()
    }

    Item {
        id: design
        width: 393
        height: 852
        anchors.centerIn: parent
        scale: overlay.designScale * overlay.exitScale
        transformOrigin: Item.Center

        Item {
            id: card
            objectName: "updatePromptCard"
            width: Math.min(393 - 48, 337)
            height: content.y + content.height + 32
            anchors.centerIn: parent

            // A soft shadow: black at 28 % spread over 18 points, 10 points down.
            Repeater {
                model: 6
                Rectangle {
                    readonly property real spread: 3 * (index + 1)
                    x: -spread
                    y: 10 - spread
                    width: card.width + 2 * spread
                    height: card.height + 2 * spread
                    radius: 14 + spread
                    color: Qt.rgba(0, 0, 0, 0.28 / 6)
                }
            }
            Rectangle {
                anchors.fill: parent
                radius: 14
                color: "white"
                antialiasing: true
            }
            // Decoration at the top-trailing corner, clipped to the card's rounded shape; drawn
            // a little smaller and higher than a 410-point-wide decoration would be, so that the
            // camera and rays of our artwork end above the title.
            ArtworkItem {
                width: 350
                height: width * 300 / 410
                x: card.width + 71 - width
                y: -28
                name: "img_update"
                clipRect: Qt.rect(-x, -y, card.width, card.height)
                clipRadius: 14
            }
            // Taps on the card never reach the backdrop.
            MouseArea { anchors.fill: parent }

            Column {
                id: content
                x: 28
                y: 96
                width: card.width - 56
                spacing: 0
                ArtworkItem {
                    width: 132
                    height: 46
                    name: "logo"
                    tint: Qt.rgba(76 / 255, 99 / 255, 203 / 255, 1)
                }
                Item { width: 1; height: 26 }
                Text {
                    objectName: "updatePromptTitle"
                    width: parent.width
                    text: overlay.shownPrompt.title || ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: Qt.rgba(20 / 255, 22 / 255, 36 / 255, 1)
                    // Shrinks, to no less than 78 %, a title that would not fit two lines.
                    font.pixelSize: {
                        const room = 2 * width * 0.9
                        if (titleMetrics.advanceWidth <= room) return 30
                        return Math.max(30 * 0.78, 30 * room / titleMetrics.advanceWidth)
                    }
                    TextMetrics {
                        id: titleMetrics
                        font.pixelSize: 30
                        text: overlay.shownPrompt.title || ""
                    }
                }
                Item { width: 1; height: 18 }
                Rectangle { width: parent.width; height: 1; color: Qt.rgba(0, 0, 0, 0.1) }
                Item { width: 1; height: 27 }
                Text {
                    objectName: "updatePromptMessage"
                    width: parent.width
                    text: overlay.shownPrompt.message || ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 12
                    elide: Text.ElideRight
                    lineHeightMode: Text.FixedHeight
                    lineHeight: 17 * 1.2 + 4
                    color: Qt.rgba(60 / 255, 64 / 255, 84 / 255, 1)
                    font.pixelSize: 17
                }
                Item { width: 1; height: 31 }
                Rectangle {
                    objectName: "updatePromptUpdateButton"
                    width: 155
                    height: 46
                    radius: height / 2
                    color: updateArea.pressed ? Qt.rgba(58 / 255, 78 / 255, 176 / 255, 1) : Qt.rgba(76 / 255, 99 / 255, 203 / 255, 1)
                    Text {
                        anchors.centerIn: parent
                        text: qsTrId("updatePrompt.updateNow")
                        textFormat: Text.PlainText
                        color: "white"
                        font.pixelSize: 17
                        font.weight: Font.DemiBold
                    }
                    PressArea {
                        id: updateArea
                        anchors.fill: parent
                        enabled: overlay.presented
                        onActivated: overlay.openUpdate()
                    }
                }
            }

            Item {
                objectName: "updatePromptCloseButton"
                visible: !overlay.isRequired
                width: 44
                height: 44
                x: card.width - 4 - width
                y: 4
                Accessible.role: Accessible.Button
                Accessible.name: qsTrId("updatePrompt.close")
                Image {
                    anchors.centerIn: parent
                    width: 17
                    height: 17
                    source: "image://assets/icon/xmark/FF3C4054"
                    sourceSize: Qt.size(34, 34)
                }
                PressArea {
                    anchors.fill: parent
                    enabled: overlay.presented && !overlay.isRequired
                    onActivated: overlay.dismiss()
                }
            }
        }
    }
}
