// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo
import Tessivo.Types

// The photo paper: the print the photo becomes (the store's printLayoutView). Portrait and square
// photos get portrait paper, landscape photos landscape paper, fitted into the 337 × 499 box; the
// photo window shows exactly the part of the photo that is saved (sourceCrop), the frame's
// artwork of the same orientation lies over it, and over the window the canvas layer holds the
// object controls, the brush and the live overlays. With the frame tool, a photo that overflows
// its window can be dragged to choose the part kept.
Item {
    id: paper
    required property TessivoStore store
    required property StrokeWidthInteraction strokeWidthInteraction
    required property NubraTextScaleInteraction nubraTextScaleInteraction
    required property NubraTextColorInteraction nubraTextColorInteraction

    readonly property var printLayout: store.printLayoutView
    readonly property rect photoWindowRect: printLayout.window
    readonly property alias photoItem: photo
    readonly property alias canvas: canvasLayer
    width: printLayout.paperWidth; height: printLayout.paperHeight

    Rectangle { anchors.fill: parent; anchors.margins: -1; color: Qt.rgba(0, 0, 0, 0.35); radius: 2 }
    Rectangle { anchors.fill: parent; color: "#f6f3ec"; radius: 1 }

    Item {
        id: photoWindow
        x: paper.photoWindowRect.x; y: paper.photoWindowRect.y
        width: paper.photoWindowRect.width; height: paper.photoWindowRect.height
        clip: true
        Rectangle { anchors.fill: parent; color: "#d9d5cc" }
        EditorPhoto {
            id: photo
            objectName: "editorPhoto"
            anchors.fill: parent
            fillMode: CachedImage.PreserveAspectCrop
            sourceCrop: paper.printLayout.crop
            store: paper.store
            strokeWidthInteraction: paper.strokeWidthInteraction
        }
    }
    Image {
        // The frame artwork over the photo (the editor preview is rendered without it).
        objectName: "frameArtwork"
        anchors.fill: parent
        visible: paper.store.selectedFrameStyle !== T.PhotoFrameStyle.none
        source: visible ? "image://assets/Frame" + paper.store.selectedFrameStyle + (paper.printLayout.landscape ? "_wide" : "") : ""
        sourceSize: Qt.size(Math.round(paper.width * 2), Math.round(paper.height * 2))
        asynchronous: true
        cache: true
    }
    Item {
        x: photoWindow.x; y: photoWindow.y
        width: photoWindow.width; height: photoWindow.height
        clip: true
        CanvasLayer {
            id: canvasLayer
            anchors.fill: parent
            store: paper.store
            // Size of the aspect-filled image and how much of it is cut off left and top.
            canvasSize: photo.canvasSize
            cropOffset: photo.cropOffset
            strokeWidthInteraction: paper.strokeWidthInteraction
            nubraTextScaleInteraction: paper.nubraTextScaleInteraction
            nubraTextColorInteraction: paper.nubraTextColorInteraction
        }
        // Moving the photo inside the window: the offset follows the finger (the part kept moves
        // against it), one undo step per drag.
        Item {
            id: photoMover
            objectName: "photoMover"
            anchors.fill: parent
            readonly property bool movable: paper.printLayout.movableX || paper.printLayout.movableY
            enabled: paper.store.editorTool === T.EditorTool.frame && movable
            property point startOffset: Qt.point(0.5, 0.5)
            // Where the window sits on the photo now, 0…1 per axis (0.5 on an axis it cannot move on).
            function currentOffset() {
                const crop = paper.printLayout.crop
                return Qt.point(crop.width < 1 ? crop.x / (1 - crop.width) : 0.5, crop.height < 1 ? crop.y / (1 - crop.height) : 0.5)
            }
            DragHandler {
                id: moveDrag
                target: null
                onActiveChanged: {
                    if (active) {
                        photoMover.startOffset = photoMover.currentOffset()
                    } else {
                        paper.store.endPhotoMove()
                    }
                }
                onTranslationChanged: {
                    if (!active) return
                    const spareX = photo.canvasSize.width - photoWindow.width
                    const spareY = photo.canvasSize.height - photoWindow.height
                    const x = spareX > 0.5 ? photoMover.startOffset.x - translation.x / spareX : photoMover.startOffset.x
                    const y = spareY > 0.5 ? photoMover.startOffset.y - translation.y / spareY : photoMover.startOffset.y
                    paper.store.movePhotoInWindow(x, y)
                }
            }
        }
    }

    // The arrow keys' move: the photo goes the arrow's way by `step` of the part it can move, on the
    // axes it can move on. Presses in quick succession are one undo step.
    function nudgePhoto(dx, dy, step) {
        if (!photoMover.enabled) return false
        const now = photoMover.currentOffset()
        paper.store.movePhotoInWindow(paper.printLayout.movableX ? now.x - dx * step : now.x,
                                      paper.printLayout.movableY ? now.y - dy * step : now.y)
        nudgeEnd.restart()
        return true
    }
    Timer { id: nudgeEnd; interval: 600; onTriggered: paper.store.endPhotoMove() }
}
