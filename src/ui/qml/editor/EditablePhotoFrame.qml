import QtQuick
import Tessivo
import Tessivo.Types

// The photo paper (337 × 499): the photo in its window (aspect fill, cropped), and over the photo
// window the canvas layer with the object controls, the brush and the live overlays.
Item {
    id: paper
    required property TessivoStore store
    required property StrokeWidthInteraction strokeWidthInteraction
    required property NubraTextScaleInteraction nubraTextScaleInteraction
    required property NubraTextColorInteraction nubraTextColorInteraction
    width: 337; height: 499

    Rectangle { anchors.fill: parent; color: "#f4f1ea" }

    // The photo window: the paper inset by 8 points (no frame); a frame gives its own window.
    Item {
        id: photoWindow
        x: 8; y: 8; width: paper.width - 16; height: paper.height - 16
        clip: true
        Image {
            id: photo
            anchors.fill: parent
            fillMode: Image.PreserveAspectCrop
            source: {
                const key = ImageKeys.key(paper.store.editorPreviewImage)
                return key.length > 0 ? "image://store/editorPreviewImage/" + key : ""
            }
        }
        CanvasLayer {
            anchors.fill: parent
            store: paper.store
            // Size of the aspect-filled image and how much of it is cut off left and top.
            canvasSize: Qt.size(photoWindow.width, photoWindow.height)
            cropOffset: Qt.size(0, 0)
            strokeWidthInteraction: paper.strokeWidthInteraction
            nubraTextScaleInteraction: paper.nubraTextScaleInteraction
            nubraTextColorInteraction: paper.nubraTextColorInteraction
        }
    }
}
