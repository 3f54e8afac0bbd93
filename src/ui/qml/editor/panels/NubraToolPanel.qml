// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo
import Tessivo.Types

// The Nubra panel: the help button, then either the guide to pick a subject first or the row of
// Nubra styles (none and style1 … style4).
Item {
    id: panel
    required property TessivoStore store
    signal showHelp()
    width: 393; height: 167

    readonly property var styles: EditorCatalog.nubraStyles
    readonly property real tileStep: 64 + 12

    Rectangle {
        objectName: "nubraHelpButton"
        x: (393 - width) / 2; y: 10
        width: helpRow.implicitWidth + 24; height: 28; radius: 14
        color: Qt.rgba(1, 1, 1, 0.1)
        Accessible.role: Accessible.Button
        Accessible.name: qsTrId("Nubra 功能介绍")
        Row {
            id: helpRow
            anchors.centerIn: parent
            spacing: 6
            SymbolIcon { name: "questionmark"; width: 13; height: 13; anchors.verticalCenter: parent.verticalCenter }
            Text {
                text: qsTrId("Nubra 功能介绍")
                color: "white"
                font.pixelSize: 13; font.weight: Font.Medium
            }
        }
        PressArea { anchors.fill: parent; onActivated: panel.showHelp() }
    }

    // Without a subject: the guide.
    Column {
        objectName: "nubraSubjectGuide"
        visible: !panel.store.hasSubjectMask
        y: 58
        width: 393
        spacing: 14
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: qsTrId("nubra.subject.required")
            color: Qt.rgba(1, 1, 1, 0.85)
            font.pixelSize: 14; font.weight: Font.Medium
            wrapMode: Text.WordWrap
        }
        Rectangle {
            objectName: "nubraSelectSubject"
            anchors.horizontalCenter: parent.horizontalCenter
            width: selectLabel.implicitWidth + 36; height: 36; radius: 18
            color: Qt.rgba(109 / 255, 128 / 255, 1, 1)
            Text {
                id: selectLabel
                anchors.centerIn: parent
                text: qsTrId("nubra.subject.select")
                color: "white"
                font.pixelSize: 14; font.weight: Font.DemiBold
            }
            PressArea { anchors.fill: parent; onActivated: panel.store.selectTool(T.EditorTool.entity) }
        }
    }

    // With a subject: the styles.
    Item {
        objectName: "nubraStylePalette"
        visible: panel.store.hasSubjectMask
        y: 52
        width: 393; height: 74
        clip: true
        Flickable {
            id: styleFlick
            anchors.fill: parent
            contentWidth: Math.max(width, 24 * 2 + panel.styles.length * panel.tileStep - 12)
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            StripWheel { flickable: styleFlick }
            boundsBehavior: Flickable.StopAtBounds
            Row {
                x: Math.max(24, (styleFlick.width - (panel.styles.length * panel.tileStep - 12)) / 2)
                spacing: 12
                Repeater {
                    model: panel.styles
                    Item {
                        id: button
                        required property var modelData
                        required property int index
                        objectName: "nubraStyle_" + index
                        readonly property bool selected: panel.store.nubraStyle === modelData.style
                        width: 64; height: 74
                        Rectangle {
                            width: 56; height: 56; radius: 14
                            x: 4
                            color: Qt.rgba(1, 1, 1, 0.08)
                            border.color: button.selected ? Qt.rgba(109 / 255, 128 / 255, 1, 1) : "transparent"
                            border.width: 2
                            clip: true
                            Image {
                                visible: button.modelData.styleName.length > 0
                                anchors.fill: parent; anchors.margins: 3
                                source: visible ? "image://assets/" + button.modelData.image : ""
                                sourceSize: Qt.size(100, 100)
                                fillMode: Image.PreserveAspectCrop
                                asynchronous: true
                            }
                            SymbolIcon {
                                visible: button.modelData.styleName.length === 0
                                anchors.centerIn: parent
                                width: 24; height: 24
                                name: "circle.slash"
                                color: Qt.rgba(1, 1, 1, 0.8)
                            }
                        }
                        Text {
                            y: 60; width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: button.modelData.styleName.length > 0 ? qsTrId("Nubra %1").arg(button.modelData.styleName.replace(/^style/, ""))
                                                                        : qsTrId("nubra.style.none")
                            color: button.selected ? "white" : Qt.rgba(1, 1, 1, 0.6)
                            font.pixelSize: 11; font.weight: Font.Medium
                            fontSizeMode: Text.HorizontalFit; minimumPixelSize: 8
                        }
                        PressArea { anchors.fill: parent; ringInside: true; onActivated: panel.store.selectNubraStyle(button.modelData.style) }
                    }
                }
            }
        }
        SpringScroller { id: styleScroller; flickable: styleFlick; response: 0.32; damping: 0.86 }
    }
    function centreStyle(animated) { styleScroller.centreOn(24 + store.nubraStyle * tileStep + 32, animated) }
    Connections { target: panel.store; function onNubraStyleChanged() { panel.centreStyle(true) } }
    Component.onCompleted: Qt.callLater(centreStyle, false)
}
