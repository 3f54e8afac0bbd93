import QtQuick
import QtQuick.Window
import Tessivo.Types

// The one window of the app; always dark.
Window {
    id: window
    required property TessivoStore store
    required property CameraController camera
    property QtObject draft: null
    width: 393
    height: 852
    minimumWidth: 240
    minimumHeight: 420
    visible: true
    color: "black"
    title: "Tessivo"

    ContentView {
        anchors.fill: parent
        store: window.store
        camera: window.camera
        draft: window.draft
    }
}
