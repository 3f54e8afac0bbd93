// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo
import Tessivo.Types

// The caption colour grid sheet: cancel, title and confirm over the 84 colours in 12 columns.
// A tapped colour is previewed (nothing is stored); a tap outside the sheet cancels.
Item {
    id: picker
    property color initialColor: "black"
    property color selectedColor: initialColor
    signal preview(color color)
    signal cancel()
    signal confirm()
    width: 393; height: 852

    function sameColor(a, b) {
        return Math.abs(a.r - b.r) < 0.002 && Math.abs(a.g - b.g) < 0.002 && Math.abs(a.b - b.b) < 0.002 && Math.abs(a.a - b.a) < 0.002
    }

    Rectangle { anchors.fill: parent; color: Qt.rgba(0, 0, 0, 0.45) }
    MouseArea { objectName: "colorGridOutside"; anchors.fill: parent; onClicked: picker.cancel() }

    Rectangle {
        id: card
        width: 393; height: 330
        y: picker.height - height
        radius: 20
        color: "#1d1d22"
        MouseArea { anchors.fill: parent }  // taps on the sheet stay on it
        Item {
            width: parent.width; height: 52
            RoundIconButton {
                objectName: "colorGridCancel"
                x: 16; y: 8; width: 36; height: 36
                symbol: "xmark"; symbolSize: 15
                accessibleName: qsTrId("common.cancel")
                onClicked: picker.cancel()
            }
            Text {
                anchors.centerIn: parent
                text: qsTrId("text.colorPicker.title")
                color: "white"
                font.pixelSize: 16; font.weight: Font.DemiBold
            }
            RoundIconButton {
                objectName: "colorGridConfirm"
                x: parent.width - 16 - width; y: 8; width: 36; height: 36
                symbol: "checkmark"; symbolSize: 15
                fill: Qt.rgba(109 / 255, 128 / 255, 1, 1)
                accessibleName: qsTrId("common.confirm")
                onClicked: picker.confirm()
            }
        }
        Grid {
            x: (parent.width - width) / 2; y: 62
            columns: 12
            spacing: 3
            Repeater {
                model: EditorCatalog.captionColors
                Rectangle {
                    id: cell
                    required property color modelData
                    required property int index
                    objectName: "gridColor_" + index
                    readonly property bool marked: picker.sameColor(modelData, picker.selectedColor)
                    width: 28.5; height: 28.5
                    radius: 4
                    color: modelData
                    border.color: marked ? "white" : Qt.rgba(1, 1, 1, 0.12)
                    border.width: marked ? 2.5 : 0.5
                    PressArea {
                        anchors.fill: parent
                        onActivated: {
                            picker.selectedColor = cell.modelData
                            picker.preview(cell.modelData)
                        }
                    }
                }
            }
        }
    }
}
