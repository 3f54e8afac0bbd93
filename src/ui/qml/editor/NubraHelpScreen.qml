// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo
import Tessivo.Types

// The Nubra help screen: a modal overlay over the whole window whose texts, font and positions
// follow its own language, chosen from the first preferred language ("en", "zh-Hans", "zh-Hant").
// Its page is the phone's column, in the middle of a wider window.
Item {
    id: help
    property var preferredLanguages: []
    signal dismiss()
    width: 393; height: 852

    readonly property string language: EditorCatalog.helpLanguage(preferredLanguages)
    readonly property bool isEnglish: language === "en"
    readonly property string fontName: EditorCatalog.helpFontName(language)
    function text(key) { return EditorCatalog.localizedText(key, language) }

    Rectangle { anchors.fill: parent; color: Qt.rgba(0.04, 0.04, 0.06, 0.96) }
    MouseArea { anchors.fill: parent }  // modal

    Item {
        objectName: "helpPage"
        width: 393; height: 852
        x: (help.width - width) / 2
        y: (help.height - height) / 2

        Text {
            objectName: "helpHeadline"
            width: 210
            x: 138 - width / 2
            y: (help.isEnglish ? 252 : 234) - height / 2
            text: help.text("nubra.help.headline")
            color: "white"
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignLeft
            font.family: help.fontName
            font.pixelSize: help.isEnglish ? 28 : 29
        }
        Image {
            width: 128; height: 170
            x: 310 - width / 2; y: 255 - height / 2
            source: "image://assets/Nubra_intro"
            sourceSize: Qt.size(256, 340)
            fillMode: Image.Stretch
        }
        Text {
            objectName: "helpDescription"
            width: 337
            x: 196.5 - width / 2
            y: (help.isEnglish ? 474 : 414) - height / 2
            text: help.text("nubra.help.description")
            color: "white"
            wrapMode: Text.WordWrap
            font.family: help.fontName
            font.pixelSize: help.isEnglish ? 27 : 26
        }
        Text {
            objectName: "helpClosing"
            width: 337
            x: 196.5 - width / 2
            y: (help.isEnglish ? 674 : 574) - height / 2
            text: help.text("nubra.help.closing")
            color: "white"
            wrapMode: Text.WordWrap
            font.family: help.fontName
            font.pixelSize: help.isEnglish ? 27 : 26
        }
        RoundIconButton {
            objectName: "helpClose"
            x: 353 - width / 2; y: 89 - height / 2
            symbol: "xmark"
            symbolSize: 17
            accessibleName: "close"
            onClicked: help.dismiss()
        }
    }
}
