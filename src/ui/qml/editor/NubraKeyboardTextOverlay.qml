// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo
import QtQuick.Controls
import Tessivo.Types

// The caption keyboard overlay: over the whole design space, with a bar resting on the keyboard
// (at the bottom when there is none) holding the caption input, the font row and a confirm button.
Item {
    id: overlay
    required property TessivoStore store
    property string text: ""
    readonly property bool focused: input.activeFocus
    signal textEdited(string text)
    signal commit()
    width: 393; height: 852
    // What the overlay dims and keeps from taps, in its own coordinates: the whole window, which in
    // a wide window reaches past the column (the print beside it, the margins above and below).
    property rect dimRect: Qt.rect(0, 0, width, height)

    // The keyboard's height in design points.
    readonly property real designScale: Math.max(0.01, Math.min((Window.height > 0 ? Window.height : 852) / 852,
                                                                (Window.width > 0 ? Window.width : 393) / 393))
    property real keyboardHeight: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height / designScale : 0
    Behavior on keyboardHeight { NumberAnimation { duration: 220; easing.type: Easing.OutQuad } }

    Rectangle {
        objectName: "captionDim"
        x: overlay.dimRect.x; y: overlay.dimRect.y
        width: overlay.dimRect.width; height: overlay.dimRect.height
        color: Qt.rgba(0, 0, 0, 0.55)
        MouseArea { anchors.fill: parent }  // the photo underneath does not react while typing
    }

    Rectangle {
        id: bar
        width: 393
        height: column.implicitHeight + 24
        y: overlay.height - overlay.keyboardHeight - height
        color: "#1b1b1f"
        radius: 16
        Column {
            id: column
            x: 19.5; y: 12
            spacing: 10
            Rectangle {
                width: 354; height: Math.min(132, Math.max(54, input.contentHeight + 24))
                radius: 12
                color: Qt.rgba(1, 1, 1, 0.08)
                Flickable {
                    id: inputFlick
                    anchors.fill: parent
                    anchors.margins: 4
                    contentHeight: input.implicitHeight
                    clip: true
                    TextArea.flickable: TextArea {
                        id: input
                        objectName: "captionInput"
                        text: overlay.text
                        color: "white"
                        wrapMode: TextEdit.Wrap
                        placeholderText: qsTrId("nubra.text.placeholder")
                        placeholderTextColor: Qt.rgba(1, 1, 1, 0.36)
                        font.family: EditorCatalog.captionFontName(overlay.store.captionFont)
                        font.pixelSize: 22
                        background: null
                        onTextChanged: {
                            // At most the caption's limit of user-perceived characters.
                            const limited = EditorCatalog.limitedCaptionDraft(text)
                            if (limited !== text) {
                                const cursor = Math.min(cursorPosition, limited.length)
                                text = limited
                                cursorPosition = cursor
                                return
                            }
                            if (text !== overlay.text) overlay.textEdited(text)
                        }
                    }
                }
            }
            Row {
                spacing: 10
                CaptionFontRow { store: overlay.store; width: 354 - 10 - 84; height: 34 }
                Rectangle {
                    objectName: "captionConfirm"
                    width: 84; height: 34; radius: 17
                    color: Qt.rgba(109 / 255, 128 / 255, 1, 1)
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTrId("common.confirm")
                    Row {
                        anchors.centerIn: parent
                        spacing: 4
                        SymbolIcon { name: "checkmark"; width: 14; height: 14; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            text: qsTrId("common.confirm")
                            color: "white"
                            font.pixelSize: 14; font.weight: Font.DemiBold
                        }
                    }
                    PressArea { anchors.fill: parent; onActivated: overlay.commit() }
                }
            }
        }
    }
    Component.onCompleted: input.forceActiveFocus()
}
