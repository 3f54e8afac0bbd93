// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo
import Tessivo.Types

// A horizontally scrolling row of caption fonts in the order offered for the language, each
// showing "Tessivo" in that font; the caption's font is highlighted. Its cells never take
// keyboard focus, so choosing a font while typing keeps the caption input focused.
Item {
    id: row
    required property TessivoStore store
    width: 337; height: 44
    clip: true

    Flickable {
        id: fontFlick
        anchors.fill: parent
        contentWidth: fonts.width
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        StripWheel { flickable: fontFlick }
        boundsBehavior: Flickable.StopAtBounds
        Row {
            id: fonts
            spacing: 8
            height: row.height
            Repeater {
                model: row.store.captionFontOrder
                Rectangle {
                    id: cell
                    required property int modelData
                    required property int index
                    objectName: "captionFont_" + index
                    readonly property bool selected: row.store.captionFont === modelData
                    readonly property string fontName: EditorCatalog.captionFontName(modelData)
                    width: Math.max(78, sample.implicitWidth + 22)
                    height: row.height
                    radius: height / 2
                    color: selected ? Qt.rgba(109 / 255, 128 / 255, 1, 0.28) : Qt.rgba(1, 1, 1, 0.08)
                    border.color: selected ? Qt.rgba(109 / 255, 128 / 255, 1, 1) : "transparent"
                    border.width: 1.5
                    Text {
                        id: sample
                        anchors.centerIn: parent
                        text: "Tessivo"
                        color: "white"
                        font.family: cell.fontName
                        font.pixelSize: row.height * 0.45
                    }
                    PressArea {
                        anchors.fill: parent
                        ringInside: true
                        onActivated: row.store.setCaptionFont(cell.modelData)
                    }
                }
            }
        }
    }
}
