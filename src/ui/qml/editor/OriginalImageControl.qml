// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo
import Tessivo.Types

// The compare button: a tap toggles between the edited and the unedited photo; the glyph is
// orange while the unedited photo is shown.
Item {
    id: control
    property bool isShowingOriginal: false
    signal toggle()
    width: 34; height: 34
    Accessible.role: Accessible.Button
    Accessible.name: "ic_compare_original"
    Rectangle { anchors.fill: parent; radius: width / 2; color: Qt.rgba(0, 0, 0, 0.42) }
    CachedImage {
        // The template glyph in a 29 × 25 frame: orange while the unedited photo is shown.
        anchors.centerIn: parent
        width: 29; height: 25
        fillMode: CachedImage.PreserveAspectFit
        image: control.isShowingOriginal ? orangeGlyph : whiteGlyph
        readonly property var whiteGlyph: EditorCatalog.tintedArtwork("ic_compare_original", Qt.rgba(1, 1, 1, 0.95), 58)
        readonly property var orangeGlyph: EditorCatalog.tintedArtwork("ic_compare_original", Qt.rgba(1, 172 / 255, 48 / 255, 1), 58)
    }
    PressArea { anchors.fill: parent; ringRadius: width / 2 + 3; onActivated: control.toggle() }
}
