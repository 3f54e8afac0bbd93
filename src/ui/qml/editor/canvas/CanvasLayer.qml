import QtQuick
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
    id: layer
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
        store: layer.store
        canvasSize: layer.canvasSize
        cropOffset: layer.cropOffset
        captionScaleInteraction: layer.nubraTextScaleInteraction
        captionColorInteraction: layer.nubraTextColorInteraction
    }

    // A tap on the photo outside every control clears the selection.
    TapHandler {
        enabled: layer.tool === T.EditorTool.shape || layer.tool === T.EditorTool.sticker || layer.tool === T.EditorTool.text
        onTapped: (eventPoint) => {
            const p = eventPoint.position
            if (regionControls.childAt(p.x, p.y) || stickerControls.childAt(p.x, p.y)) return
            if (captionControl.visible && captionControl.contains(captionControl.mapFromItem(layer, p.x, p.y))) return
            canvasController.tapBackground()
        }
    }

    RegionOverlayItem {
        objectName: "regionOverlay"
        anchors.fill: parent
        controller: canvasController
        strokeWidthInteraction: layer.strokeWidthInteraction
        live: layer.regionsDrawnLive
    }

    SubjectOutlinePreviewItem {
        objectName: "subjectOutlinePreview"
        anchors.fill: parent
        store: layer.store
        interaction: layer.strokeWidthInteraction
        canvasSize: layer.canvasSize
        cropOffset: layer.cropOffset
    }

    CaptionItem {
        objectName: "captionItem"
        anchors.fill: parent
        controller: canvasController
        live: layer.tool === T.EditorTool.text && !layer.store.isNubraTextEditing
        transform: Translate { x: canvasController.captionDragOffset.x; y: canvasController.captionDragOffset.y }
    }

    Item {
        id: stickerControls
        anchors.fill: parent
        Repeater {
            model: canvasController.stickers
            delegate: StickerControl {
                controller: canvasController
                layer: layer
                interactive: layer.tool === T.EditorTool.sticker
            }
        }
    }

    Item {
        id: regionControls
        anchors.fill: parent
        visible: layer.tool === T.EditorTool.shape
        Repeater {
            model: canvasController.regions
            delegate: RegionControl {
                controller: canvasController
                layer: layer
                interactive: layer.tool === T.EditorTool.shape
            }
        }
    }

    NubraTextControl {
        id: captionControl
        objectName: "captionControl"
        controller: canvasController
        store: layer.store
        layer: layer
        visible: layer.tool === T.EditorTool.text && canvasController.hasCaption && !layer.store.isNubraTextEditing
        enabled: visible
    }

    EntityBrush {
        id: entityBrush
        objectName: "entityBrush"
        anchors.fill: parent
        store: layer.store
        canvasSize: layer.canvasSize
        cropOffset: layer.cropOffset
        visible: layer.tool === T.EditorTool.entity
        enabled: visible
        onStrokeEnded: layer.hasBrushed = true
    }

    EntityBrushGuide {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 12
        identifying: layer.store.isIdentifyingEntity
        visible: layer.tool === T.EditorTool.entity && !entityBrush.isStroking
                 && (layer.store.isIdentifyingEntity || !layer.hasBrushed)
    }
}
