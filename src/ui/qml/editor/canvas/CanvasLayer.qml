// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo
import Tessivo.Types

// Over the photo window: colour region, sticker and caption controls, the subject brush and the
// live outline overlays. Positions are normalised to the aspect-filled image: a normalised point
// (cx, cy) lies at (cx · canvasSize.width − cropOffset.width, cy · canvasSize.height − cropOffset.height).
//
// What is drawn here, by tool: stickers always (the preview never contains them); regions with
// the shape, sticker and stroke tools (the preview leaves them out then); the caption with the text
// tool; the live subject outline while the outline width slider moves. What reacts: regions with
// the shape tool, stickers with the sticker tool, the caption with the text tool, the brush with
// the entity tool.
Item {
    id: canvasLayer
    required property TessivoStore store
    required property size canvasSize
    required property size cropOffset
    required property StrokeWidthInteraction strokeWidthInteraction
    required property NubraTextScaleInteraction nubraTextScaleInteraction
    required property NubraTextColorInteraction nubraTextColorInteraction

    readonly property int tool: store.editorTool
    readonly property bool regionsDrawnLive: tool === T.EditorTool.shape || tool === T.EditorTool.sticker
                                             || tool === T.EditorTool.stroke
    readonly property alias controller: canvasController
    readonly property alias brush: entityBrush
    // The user has brushed once since the entity tool was shown: the guide steps aside.
    property bool hasBrushed: false

    onToolChanged: if (tool !== T.EditorTool.entity) hasBrushed = false

    CanvasController {
        id: canvasController
        store: canvasLayer.store
        canvasSize: canvasLayer.canvasSize
        cropOffset: canvasLayer.cropOffset
        captionScaleInteraction: canvasLayer.nubraTextScaleInteraction
        captionColorInteraction: canvasLayer.nubraTextColorInteraction
    }

    // A tap on the photo outside every control clears the selection.
    TapHandler {
        enabled: canvasLayer.tool === T.EditorTool.shape || canvasLayer.tool === T.EditorTool.sticker || canvasLayer.tool === T.EditorTool.text
        onTapped: (eventPoint) => {
            const p = eventPoint.position
            if (regionControls.childAt(p.x, p.y) || stickerControls.childAt(p.x, p.y)) return
            if (captionControl.visible && captionControl.contains(captionControl.mapFromItem(canvasLayer, p.x, p.y))) return
            canvasController.tapBackground()
        }
    }

    RegionOverlayItem {
        objectName: "regionOverlay"
        anchors.fill: parent
        controller: canvasController
        strokeWidthInteraction: canvasLayer.strokeWidthInteraction
        live: canvasLayer.regionsDrawnLive
    }

    SubjectOutlinePreviewItem {
        objectName: "subjectOutlinePreview"
        anchors.fill: parent
        store: canvasLayer.store
        interaction: canvasLayer.strokeWidthInteraction
        canvasSize: canvasLayer.canvasSize
        cropOffset: canvasLayer.cropOffset
    }

    CaptionItem {
        objectName: "captionItem"
        anchors.fill: parent
        controller: canvasController
        live: canvasLayer.tool === T.EditorTool.text && !canvasLayer.store.isNubraTextEditing
        transform: Translate { x: canvasController.captionDragOffset.x; y: canvasController.captionDragOffset.y }
    }

    Item {
        id: stickerControls
        anchors.fill: parent
        Repeater {
            model: canvasController.stickers
            delegate: StickerControl {
                controller: canvasController
                canvasRoot: canvasLayer
                interactive: canvasLayer.tool === T.EditorTool.sticker
            }
        }
    }

    Item {
        id: regionControls
        anchors.fill: parent
        visible: canvasLayer.tool === T.EditorTool.shape
        Repeater {
            model: canvasController.regions
            delegate: RegionControl {
                controller: canvasController
                canvasRoot: canvasLayer
                interactive: canvasLayer.tool === T.EditorTool.shape
            }
        }
    }

    NubraTextControl {
        id: captionControl
        objectName: "captionControl"
        controller: canvasController
        store: canvasLayer.store
        canvasRoot: canvasLayer
        visible: canvasLayer.tool === T.EditorTool.text && canvasController.hasCaption && !canvasLayer.store.isNubraTextEditing
        enabled: visible
    }

    EntityBrush {
        id: entityBrush
        objectName: "entityBrush"
        anchors.fill: parent
        store: canvasLayer.store
        canvasSize: canvasLayer.canvasSize
        cropOffset: canvasLayer.cropOffset
        visible: canvasLayer.tool === T.EditorTool.entity
        enabled: visible
        onStrokeEnded: canvasLayer.hasBrushed = true
    }

    EntityBrushGuide {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 12
        identifying: canvasLayer.store.isIdentifyingEntity
        // While a stroke is identified, and before the first stroke while no subject keeps its
        // colour (the panel carries the same hint below the photo once subjects are in use).
        visible: canvasLayer.tool === T.EditorTool.entity && !entityBrush.isStroking
                 && (canvasLayer.store.isIdentifyingEntity
                     || (!canvasLayer.hasBrushed && ImageKeys.key(canvasLayer.store.subjectMask) === ""))
    }
}
