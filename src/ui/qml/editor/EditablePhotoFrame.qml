import QtQuick
import Tessivo
import Tessivo.Types

// The photo paper (337 × 499): the photo aspect-filled into the window of the selected frame (the
// paper inset by 8 points without a frame), the frame artwork over it, and over the photo window
// the canvas layer with the object controls, the brush and the live overlays.
Item {
    id: paper
    required property TessivoStore store
    required property StrokeWidthInteraction strokeWidthInteraction
    required property NubraTextScaleInteraction nubraTextScaleInteraction
    required property NubraTextColorInteraction nubraTextColorInteraction
    width: 337; height: 499

    // The normalised photo window of the selected frame.
    readonly property rect frameWindow: EditorCatalog.frameWindow(store.selectedFrameStyle)
    readonly property rect photoWindowRect: Qt.rect(width * frameWindow.x, height * frameWindow.y,
                                                    width * frameWindow.width, height * frameWindow.height)
    readonly property alias photoItem: photo
    readonly property alias canvas: canvasLayer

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
            store: paper.store
            strokeWidthInteraction: paper.strokeWidthInteraction
        }
    }
    Image {
        // The frame artwork over the photo (the editor preview is rendered without it).
        anchors.fill: parent
        visible: paper.store.selectedFrameStyle !== T.PhotoFrameStyle.none
        source: visible ? "image://assets/Frame" + paper.store.selectedFrameStyle : ""
        sourceSize: Qt.size(674, 998)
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
    }
}
