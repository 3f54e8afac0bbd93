import QtQuick
import Tessivo
import Tessivo.Types

// The developing stage: the print develops for at least 2.12 s, then the editor opens once its
// photo is ready.
StagePlaceholder {
    id: screen
    required property TessivoStore store
    stageName: ""
    Image {
        anchors.centerIn: parent
        width: 321; height: 483
        fillMode: Image.PreserveAspectCrop
        clip: true
        source: {
            const key = ImageKeys.key(screen.store.transitionImage)
            return key.length > 0 ? "image://store/transitionImage/" + key : ""
        }
    }
    Timer { interval: 550; running: true; onTriggered: screen.store.ensureTransitionImage() }
    Timer {
        interval: 2120; running: true; repeat: true
        onTriggered: if (screen.store.isEditorReady()) { stop(); screen.store.openEditor() }
    }
}
