import QtQuick
import Tessivo
import Tessivo.Types

// Over the photo window: colour region, sticker and caption controls, the subject brush and the
// live outline overlays. Positions are normalised to the aspect-filled image: a normalised point
// (cx, cy) lies at (cx · canvasSize.width − cropOffset.width, cy · canvasSize.height − cropOffset.height).
Item {
    id: layer
    required property TessivoStore store
    required property size canvasSize
    required property size cropOffset
    required property StrokeWidthInteraction strokeWidthInteraction
    required property NubraTextScaleInteraction nubraTextScaleInteraction
    required property NubraTextColorInteraction nubraTextColorInteraction
}
