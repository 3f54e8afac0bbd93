// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo.Types

// The saved print as it flies away: the saved file shown whole at its own proportions. A plain
// save lies in the window of its white paper (portrait or landscape, as the editor showed it); a
// framed save is itself the whole card and fills the sheet.
Rectangle {
    id: root
    property string image: ""
    property var photo        // the saved image (a QImage), for its proportions
    property bool framed: false

    readonly property var printLayout: EditorCatalog.printLayout(photo, T.PhotoFrameStyle.none)
    readonly property real photoAspect: printLayout.window.width / printLayout.window.height
    readonly property real cardWidth: Math.min(337, 499 * photoAspect)
    width: framed ? cardWidth : printLayout.paperWidth
    height: framed ? cardWidth / photoAspect : printLayout.paperHeight
    color: framed ? "transparent" : "white"

    Image {
        x: root.framed ? 0 : root.printLayout.window.x
        y: root.framed ? 0 : root.printLayout.window.y
        width: root.framed ? root.width : root.printLayout.window.width
        height: root.framed ? root.height : root.printLayout.window.height
        source: root.image
        fillMode: Image.PreserveAspectCrop
        clip: true
        smooth: true
        mipmap: true
        asynchronous: false
        cache: false
    }
}
