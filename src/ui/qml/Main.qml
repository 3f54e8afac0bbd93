// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import QtQuick.Window
import Tessivo.Types

// The one window of the app; always dark, never smaller than the size at which every control
// can still be used.
Window {
    id: window
    required property TessivoStore store
    required property CameraController camera
    property QtObject draft: null
    width: 393
    height: 852
    // The design space scaled to 0.8: the smallest controls (the 24-point handles and delete
    // buttons) stay about 20 pixels, large enough to hit.
    minimumWidth: 315
    minimumHeight: 682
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
