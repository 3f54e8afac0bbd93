import QtQuick
import Tessivo
import Tessivo.Types

// The editor stage: the photo paper, the top bar, the tool panel with its tabs, the history and
// compare controls, the saving trace, the caption keyboard overlay and the Nubra help screen.
StagePlaceholder {
    id: screen
    required property TessivoStore store
    // Asks the root view to confirm leaving the editor.
    signal requestRetakeConfirmation()
    stageName: ""

    // Live gesture values shared by the panels and the canvas.
    StrokeWidthInteraction { id: strokeWidthInteraction }
    NubraTextScaleInteraction { id: nubraTextScaleInteraction }
    NubraTextColorInteraction { id: nubraTextColorInteraction }

    EditablePhotoFrame {
        x: 196.5 - width / 2
        y: 372.5 - height / 2
        store: screen.store
        strokeWidthInteraction: strokeWidthInteraction
        nubraTextScaleInteraction: nubraTextScaleInteraction
        nubraTextColorInteraction: nubraTextColorInteraction
    }
}
