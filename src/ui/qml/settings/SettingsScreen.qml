import QtQuick
import Tessivo
import Tessivo.Types

// The settings stage: back to the camera, version, support, privacy and feedback.
StagePlaceholder {
    id: screen
    required property TessivoStore store
    stageName: "settings"
}
