// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo
import Tessivo.Types

// The outline panel: the row of outline styles and the width slider. A width drag draws the live
// outline from the shared interaction and writes the store once: at once for regions, and for the
// subject outline only when the live outline at the final width has been drawn (the editor screen
// completes that commit).
Item {
    id: panel
    required property TessivoStore store
    required property StrokeWidthInteraction strokeWidthInteraction
    width: 393; height: 167

    property bool isChangingStrokeWidth: false
    property var strokeWidthDraft: undefined
    property bool hasBegunEditing: false
    readonly property var styles: EditorCatalog.strokeStyles
    readonly property int selectedStyle: store.panelStrokeStyleValue
    readonly property bool hasSelectedRegions: store.selectedRegionIDStrings.length > 0
    readonly property real shownWidth: strokeWidthDraft !== undefined ? strokeWidthDraft : store.panelStrokeWidthValue
    readonly property real tileStep: 64 + 8

    function selectStyle(style) {
        if (!hasSelectedRegions && style !== T.EditorStrokeStyle.none && style !== selectedStyle) {
            // The new outline is drawn live over the base image until the next preview arrives.
            const generation = store.editorPreviewGeneration
            strokeWidthInteraction.beginForRegionStrings([])
            store.requestStrokePreviewBase()
            store.setStrokeStyle(style)
            strokeWidthInteraction.awaitPreviewAfter(generation)
        } else {
            store.setStrokeStyle(style)
        }
    }

    function beginDrag() {
        if (isChangingStrokeWidth) return
        isChangingStrokeWidth = true
        hasBegunEditing = false
        strokeWidthInteraction.beginForRegionStrings(store.selectedRegionIDStrings)
        if (!hasSelectedRegions) store.requestStrokePreviewBase()
    }
    function changeDrag(value) {
        const v = Math.max(0, Math.min(1, value))
        // The undo step (and the remembered regions) come with the first real change.
        if (!hasBegunEditing && Math.abs(v - store.panelStrokeWidthValue) > 0.001) {
            store.beginRegionStrokeWidthEditing()
            hasBegunEditing = true
        }
        strokeWidthDraft = v
        strokeWidthInteraction.setLiveWidth(v)
    }
    function endDrag() {
        if (!isChangingStrokeWidth) return
        if (strokeWidthDraft === undefined) {
            store.finishStrokeWidthEditing(undefined)
            strokeWidthInteraction.reset()
            store.cancelStrokePreviewBase()
        } else {
            const v = strokeWidthDraft
            strokeWidthDraft = undefined
            if (hasSelectedRegions) {
                store.finishStrokeWidthEditing(v)
                strokeWidthInteraction.reset()
            } else if (Math.abs(v - store.strokeWidth) > 0.001) {
                if (strokeWidthInteraction.regionIDs.length === 0)
                    strokeWidthInteraction.awaitSubjectCommit(store.strokeStyle, v)
            } else {
                store.finishStrokeWidthEditing(v)
                strokeWidthInteraction.reset()
                store.cancelStrokePreviewBase()
            }
        }
        isChangingStrokeWidth = false
        hasBegunEditing = false
    }

    Item {
        width: 393; height: 74
        y: 16
        clip: true
        Flickable {
            id: styleFlick
            anchors.fill: parent
            contentWidth: 20 * 2 + panel.styles.length * panel.tileStep - 8
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            StripWheel { flickable: styleFlick }
            boundsBehavior: Flickable.StopAtBounds
            Row {
                x: 20; y: 5
                spacing: 8
                Repeater {
                    model: panel.styles
                    Rectangle {
                        id: tile
                        required property var modelData
                        required property int index
                        objectName: "strokeStyle_" + index
                        readonly property bool selected: panel.selectedStyle === modelData.style
                        width: 64; height: 64; radius: 14
                        color: Qt.rgba(1, 1, 1, 0.07)
                        border.color: selected ? Qt.rgba(109 / 255, 128 / 255, 1, 1) : "transparent"
                        border.width: 2
                        Accessible.role: Accessible.Button
                        Accessible.name: modelData.image.length > 0 ? modelData.image : modelData.symbol
                        Image {
                            visible: tile.modelData.image.length > 0
                            anchors.centerIn: parent
                            width: 58; height: 58
                            sourceSize: Qt.size(116, 116)
                            fillMode: Image.PreserveAspectFit
                            source: visible ? "image://assets/" + tile.modelData.image : ""
                            asynchronous: true
                        }
                        SymbolIcon {
                            visible: tile.modelData.symbol.length > 0
                            anchors.centerIn: parent
                            width: 26; height: 26
                            name: tile.modelData.symbol
                            color: Qt.rgba(1, 1, 1, 0.8)
                        }
                        PressArea { anchors.fill: parent; onActivated: panel.selectStyle(tile.modelData.style) }
                    }
                }
            }
        }
        SpringScroller { id: styleScroller; flickable: styleFlick; response: 0.32; damping: 0.86 }
    }
    function centreStyle(animated) { styleScroller.centreOn(20 + selectedStyle * tileStep + 32, animated) }
    onSelectedStyleChanged: centreStyle(true)
    Component.onCompleted: Qt.callLater(centreStyle, false)

    EditorSlider {
        objectName: "strokeWidthSlider"
        x: 28; y: 110
        width: 337; height: 24
        from: 0; to: 1
        value: panel.shownWidth
        onBegan: panel.beginDrag()
        onMoved: (value) => panel.changeDrag(value)
        onEnded: panel.endDrag()
    }
}
