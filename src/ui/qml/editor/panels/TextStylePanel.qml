// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo
import QtQuick.Shapes
import Tessivo.Types

// The caption's style: the size slider (its live value goes to the scale interaction and is
// stored once at the end of the drag), the alignment, the colour wheel opening the colour grid
// and the black and white swatches.
Item {
    id: panel
    required property TessivoStore store
    required property NubraTextScaleInteraction nubraTextScaleInteraction
    required property NubraTextColorInteraction nubraTextColorInteraction
    width: 393; height: 121

    property bool isColorPickerPresented: false
    readonly property real shownScale: nubraTextScaleInteraction.value !== undefined ? nubraTextScaleInteraction.value
                                                                                      : store.captionScale

    function openColorPicker() { isColorPickerPresented = true }
    // However the grid goes away, nothing previewed stays on screen unless it was confirmed.
    function closeColorPicker() {
        isColorPickerPresented = false
        nubraTextColorInteraction.clear()
    }
    Component.onDestruction: nubraTextColorInteraction.clear()

    // Size.
    Text {
        x: 28; y: 0; height: 24
        verticalAlignment: Text.AlignVCenter
        text: qsTrId("text.style.size")
        color: "white"
        font.pixelSize: 13; font.weight: Font.Medium
    }
    EditorSlider {
        objectName: "captionScaleSlider"
        x: 100; y: 0
        width: 265; height: 24
        from: 0.55; to: 2.8
        value: panel.shownScale
        onBegan: panel.nubraTextScaleInteraction.value = panel.store.captionScale
        onMoved: (value) => panel.nubraTextScaleInteraction.value = Math.max(0.55, Math.min(2.8, value))
        onEnded: {
            const value = panel.nubraTextScaleInteraction.value
            panel.nubraTextScaleInteraction.clear()
            if (value !== undefined) panel.store.commitCaptionScale(value)
        }
    }

    // Alignment and colours.
    Row {
        x: 28; y: 40
        spacing: 10
        Repeater {
            model: [{ "alignment": T.TextOverlayAlignment.left, "symbol": "text.alignleft", "key": "text.style.alignment.left" },
                    { "alignment": T.TextOverlayAlignment.center, "symbol": "text.aligncenter", "key": "text.style.alignment.center" },
                    { "alignment": T.TextOverlayAlignment.right, "symbol": "text.alignright", "key": "text.style.alignment.right" }]
            Rectangle {
                id: alignButton
                required property var modelData
                required property int index
                objectName: "captionAlign_" + index
                readonly property bool selected: panel.store.captionAlignment === modelData.alignment
                width: 40; height: 38; radius: 10
                color: selected ? Qt.rgba(109 / 255, 128 / 255, 1, 0.35) : Qt.rgba(1, 1, 1, 0.08)
                Accessible.role: Accessible.Button
                Accessible.name: qsTrId(modelData.key)
                Accessible.selected: selected
                SymbolIcon { anchors.centerIn: parent; width: 20; height: 20; name: alignButton.modelData.symbol }
                PressArea { anchors.fill: parent; onActivated: panel.store.setCaptionAlignment(alignButton.modelData.alignment) }
            }
        }
        Item { width: 18; height: 38 }
        Item {
            objectName: "colorWheel"
            width: 38; height: 38
            Accessible.role: Accessible.Button
            Accessible.name: qsTrId("text.colorPicker.title")
            Shape {
                anchors.fill: parent
                ShapePath {
                    strokeColor: Qt.rgba(1, 1, 1, 0.9); strokeWidth: 2.5
                    fillGradient: ConicalGradient {
                        centerX: 19; centerY: 19; angle: 0
                        GradientStop { position: 0; color: "red" }
                        GradientStop { position: 0.17; color: "yellow" }
                        GradientStop { position: 0.33; color: "lime" }
                        GradientStop { position: 0.5; color: "cyan" }
                        GradientStop { position: 0.67; color: "blue" }
                        GradientStop { position: 0.83; color: "purple" }
                        GradientStop { position: 1; color: "red" }
                    }
                    PathAngleArc { centerX: 19; centerY: 19; radiusX: 17.5; radiusY: 17.5; startAngle: 0; sweepAngle: 360 }
                }
            }
            PressArea { anchors.fill: parent; onActivated: panel.openColorPicker() }
        }
        Repeater {
            model: [{ "color": Qt.rgba(0, 0, 0, 1), "name": "Black" }, { "color": Qt.rgba(1, 1, 1, 1), "name": "White" }]
            Rectangle {
                id: swatch
                required property var modelData
                objectName: "swatch" + modelData.name
                width: 38; height: 38; radius: 19
                color: modelData.color
                border.color: Qt.rgba(1, 1, 1, 0.6); border.width: 1.5
                Accessible.role: Accessible.Button
                Accessible.name: modelData.name
                PressArea { anchors.fill: parent; onActivated: panel.store.commitCaptionColor(swatch.modelData.color) }
            }
        }
    }

    // The colour grid sheet over the lower part of the screen.
    Loader {
        id: sheet
        objectName: "colorGridSheet"
        active: panel.isColorPickerPresented
        // Over the whole design space: this panel sits 617 (tool panel) + 50 points down it.
        x: 0; y: -(617 + 50)
        width: 393; height: 852
        z: 50
        sourceComponent: TextColorGridPicker {
            initialColor: panel.store.captionColor
            onPreview: (color) => panel.nubraTextColorInteraction.value = color
            onCancel: panel.closeColorPicker()
            onConfirm: {
                // Copied before the interaction is cleared (a property's colour is read lazily).
                const value = panel.nubraTextColorInteraction.value
                const chosen = value !== undefined ? Qt.rgba(value.r, value.g, value.b, value.a) : undefined
                panel.nubraTextColorInteraction.clear()
                if (chosen !== undefined) panel.store.commitCaptionColor(chosen)
                panel.closeColorPicker()
            }
        }
    }
}
