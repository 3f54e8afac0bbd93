import QtQuick
import Tessivo
import Tessivo.Types

// The camera stage: live preview, shutter, filter tray, flash, zoom and camera switch.
StagePlaceholder {
    id: screen
    required property TessivoStore store
    stageName: "camera"
}
