// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo
import Tessivo.Types

// The feedback sheet: a title, a prompt and a button that writes a pre-filled mail. It slides up
// from the bottom; a tap outside it, or a mostly vertical downward drag past the thresholds,
// closes it; any other drag springs back.
Item {
    id: sheet
    property bool isPresented: false
    // How far the sheet follows the finger downwards while dragged (design points).
    readonly property real dragOffsetY: dragSpring.value
    readonly property real panelHeight: 330
    signal closeRequested()
    // Nothing on the computer opened the mail: the address is shown instead.
    signal mailUnopened(string address)

    visible: isPresented || presence.value > 0.001

    onIsPresentedChanged: {
        if (isPresented) {
            dragSpring.jumpTo(0)
            presence.animateTo(1)
        } else {
            // A sheet dragged down leaves from where it is.
            presence.jumpTo(Math.max(0, presence.value - dragSpring.value / panelHeight))
            dragSpring.jumpTo(0)
            presence.animateTo(0)
        }
    }

    SpringValue { id: presence; response: 0.32; dampingFraction: 0.9 }
    SpringValue { id: dragSpring; response: 0.32; dampingFraction: 0.9 }

    Rectangle {
        id: backdrop
        anchors.fill: parent
        color: "black"
        opacity: 0.45 * Math.max(0, Math.min(1, presence.value))
        MouseArea {
            objectName: "feedbackSheetBackdrop"
            anchors.fill: parent
            enabled: sheet.isPresented
            onClicked: sheet.closeRequested()
        }
    }

    Item {
        id: panel
        objectName: "feedbackSheetPanel"
        // The column's width, centred, in a window wider than a phone.
        width: Math.min(parent.width, 393)
        x: (parent.width - width) / 2
        height: sheet.panelHeight
        y: sheet.height - sheet.panelHeight * presence.value + sheet.dragOffsetY

        Rectangle {
            // Rounded at the top; the lower corners run off the screen.
            width: parent.width
            height: parent.height + 40
            radius: 28
            color: Qt.rgba(22 / 255, 30 / 255, 68 / 255, 1)
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.08)
        }

        // Drags anywhere on the sheet move it; taps on it do nothing.
        MouseArea {
            id: dragArea
            anchors.fill: parent
            enabled: sheet.isPresented
            property point start
            property var samples: []

            function scenePoint(mouse) { return mapToItem(sheet, mouse.x, mouse.y) }
            function record(p) {
                const now = Date.now()
                const kept = samples.filter(s => now - s.t <= 100)
                kept.push({ t: now, x: p.x, y: p.y })
                samples = kept
            }
            onPressed: mouse => {
                start = scenePoint(mouse)
                samples = []
                record(start)
            }
            onPositionChanged: mouse => {
                const p = scenePoint(mouse)
                record(p)
                dragSpring.jumpTo(Math.max(0, p.y - start.y))
            }
            onReleased: mouse => {
                const p = scenePoint(mouse)
                record(p)
                const first = samples[0]
                const seconds = Math.max(0.001, (samples[samples.length - 1].t - first.t) / 1000)
                const velocityX = samples.length > 1 ? (p.x - first.x) / seconds : 0
                const velocityY = samples.length > 1 ? (p.y - first.y) / seconds : 0
                const dx = p.x - start.x
                const dy = p.y - start.y
                if (AppLinks.shouldCloseFeedbackSheet(dx, dy, AppLinks.predictedEndTranslation(dx, velocityX),
                                                      AppLinks.predictedEndTranslation(dy, velocityY)))
                    sheet.closeRequested()
                else
                    dragSpring.animateTo(0)
            }
            onCanceled: dragSpring.animateTo(0)
        }

        Rectangle {
            x: (parent.width - width) / 2
            y: 10
            width: 40
            height: 5
            radius: 2.5
            color: Qt.rgba(1, 1, 1, 0.3)
        }
        Rectangle {
            id: badge
            x: 28
            y: 38
            width: 44
            height: 44
            radius: 22
            color: Qt.rgba(1, 0.694, 0.235, 0.16)
            Image {
                anchors.centerIn: parent
                width: 22
                height: 22
                source: "image://assets/icon/envelope/FFFFB13C"
                sourceSize: Qt.size(44, 44)
            }
        }
        Text {
            id: title
            x: 28
            y: 98
            width: parent.width - 56
            text: qsTrId("settings.contact.title")
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 24
            font.weight: Font.DemiBold
        }
        Text {
            x: 28
            y: title.y + title.height + 10
            width: parent.width - 56
            text: qsTrId("settings.contact.prompt")
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            lineHeight: 1.15
            color: Qt.rgba(1, 1, 1, 0.72)
            font.pixelSize: 16
        }
        Rectangle {
            id: submit
            objectName: "feedbackSubmitButton"
            x: 28
            y: 236
            width: parent.width - 56
            height: 54
            radius: height / 2
            color: submitArea.pressed ? Qt.rgba(1, 0.62, 0.16, 1) : Qt.rgba(1, 0.694, 0.235, 1)
            Row {
                anchors.centerIn: parent
                spacing: 10
                Image {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 19
                    height: 19
                    source: "image://assets/icon/paperplane.fill/FF080D28"
                    sourceSize: Qt.size(38, 38)
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTrId("settings.contact.submit")
                    textFormat: Text.PlainText
                    color: Qt.rgba(8 / 255, 13 / 255, 40 / 255, 1)
                    font.pixelSize: 17
                    font.weight: Font.DemiBold
                }
            }
            PressArea {
                id: submitArea
                anchors.fill: parent
                enabled: sheet.isPresented
                onActivated: {
                    // The sheet closes either way; without a mail client the address is shown.
                    const opened = AppLinks.openFeedbackMail()
                    sheet.closeRequested()
                    if (!opened) sheet.mailUnopened(AppLinks.feedbackMailbox)
                }
            }
        }
    }
}
