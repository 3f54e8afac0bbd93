// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo
import Tessivo.Types

// The caption panel: a content/style switch; content mode shows the caption field (tapping it
// opens the caption keyboard overlay), the visibility toggle and the font row; style mode shows
// the size slider, the alignment and the colours.
Item {
    id: panel
    required property TessivoStore store
    required property NubraTextScaleInteraction nubraTextScaleInteraction
    required property NubraTextColorInteraction nubraTextColorInteraction
    signal startEditing()
    width: 393; height: 167

    // 0: content, 1: style.
    property int mode: EditorCatalog.initialPanelState === "text-style" || EditorCatalog.initialPanelState === "color-grid" ? 1 : 0
    readonly property alias stylePanel: stylePanel
    // Escape closes the colour grid.
    function dismissTopmost() {
        if (!stylePanel.isColorPickerPresented) return false
        stylePanel.closeColorPicker()
        return true
    }

    // Two-segment switch.
    Rectangle {
        id: modeSwitch
        width: 200; height: 32; radius: 16
        x: (393 - width) / 2; y: 10
        color: Qt.rgba(1, 1, 1, 0.08)
        Rectangle {
            id: thumb
            width: parent.width / 2 - 4; height: parent.height - 4; radius: height / 2
            y: 2
            property real target: 2 + panel.mode * parent.width / 2
            x: target
            color: Qt.rgba(109 / 255, 128 / 255, 1, 0.9)
            Behavior on x {
                NumberAnimation {
                    duration: Motion.springDuration(0.26, 0.86)
                    easing.type: Easing.OutCubic
                }
            }
        }
        Repeater {
            model: ["text.mode.content", "text.mode.style"]
            Text {
                required property string modelData
                required property int index
                objectName: "textMode_" + index
                x: index * modeSwitch.width / 2
                width: modeSwitch.width / 2; height: modeSwitch.height
                horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter
                text: qsTrId(modelData)
                color: panel.mode === index ? "white" : Qt.rgba(1, 1, 1, 0.6)
                font.pixelSize: 13; font.weight: Font.DemiBold
                PressArea { anchors.fill: parent; onActivated: panel.mode = parent.index }
            }
        }
    }

    // Content mode.
    Item {
        id: contentPanel
        visible: panel.mode === 0
        y: 50
        width: 393; height: 121
        Rectangle {
            objectName: "captionField"
            x: 6; y: 0
            width: 337; height: 44; radius: 12
            color: Qt.rgba(1, 1, 1, 0.08)
            Text {
                anchors.fill: parent
                anchors.leftMargin: 14; anchors.rightMargin: 14
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                text: panel.store.captionText.length > 0 ? panel.store.captionText.replace(/\n/g, " ")
                                                          : qsTrId("text.content.placeholder")
                color: panel.store.captionText.length > 0 ? "white" : Qt.rgba(1, 1, 1, 0.36)
                font.family: EditorCatalog.captionFontName(panel.store.captionFont)
                font.pixelSize: 18
            }
            PressArea { anchors.fill: parent; onActivated: panel.startEditing() }
        }
        Item {
            objectName: "captionVisibility"
            x: 6 + 337 + 6; y: 0
            width: 44; height: 44
            Accessible.role: Accessible.Button
            Accessible.name: panel.store.captionVisible ? "eye" : "eye.slash"
            SymbolIcon {
                anchors.centerIn: parent
                width: 22; height: 22
                name: panel.store.captionVisible ? "eye" : "eye.slash"
                color: panel.store.captionVisible ? Qt.rgba(1, 1, 1, 0.9) : Qt.rgba(1, 1, 1, 0.5)
            }
            PressArea { anchors.fill: parent; onActivated: panel.store.setCaptionVisible(!panel.store.captionVisible) }
        }
        CaptionFontRow {
            objectName: "captionFonts"
            store: panel.store
            x: 28; y: 54
            width: 337; height: 44
        }
    }

    // Style mode.
    TextStylePanel {
        id: stylePanel
        visible: panel.mode === 1
        y: 50
        store: panel.store
        nubraTextScaleInteraction: panel.nubraTextScaleInteraction
        nubraTextColorInteraction: panel.nubraTextColorInteraction
        Component.onCompleted: if (EditorCatalog.initialPanelState === "color-grid") Qt.callLater(openColorPicker)
    }
}
