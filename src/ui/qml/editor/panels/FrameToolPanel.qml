// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo
import Tessivo.Types

// The frame panel: one button per frame style, each previewing the current photo in that frame,
// layered here from the frame's small artwork and, over its photo window, one small thumbnail of
// the photo shared by all buttons.
Item {
    id: panel
    required property TessivoStore store
    width: 393; height: 167

    // A landscape print shows the landscape cards.
    readonly property bool landscape: store.printLayoutView.landscape === true
    readonly property var frames: landscape ? EditorCatalog.landscapeFrameStyles : EditorCatalog.frameStyles
    readonly property size tileSize: landscape ? Qt.size(82, 64) : Qt.size(56, 82)
    readonly property real tileStep: tileSize.width + 12
    readonly property var thumbnail: store.editorThumbnailImage

    Item {
        y: 30
        width: 393; height: 86
        clip: true
        Flickable {
            id: frameFlick
            anchors.fill: parent
            contentWidth: 20 * 2 + panel.frames.length * panel.tileStep - 12
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            StripWheel { flickable: frameFlick }
            boundsBehavior: Flickable.StopAtBounds
            Row {
                x: 20; y: 2
                spacing: 12
                Repeater {
                    model: panel.frames
                    Rectangle {
                        id: button
                        required property var modelData
                        required property int index
                        objectName: "frameStyle_" + index
                        readonly property bool selected: panel.store.selectedFrameStyle === modelData.style
                        width: panel.tileSize.width; height: panel.tileSize.height; radius: 6
                        y: (82 - height) / 2
                        color: "transparent"
                        border.color: selected ? Qt.rgba(109 / 255, 128 / 255, 1, 1) : "transparent"
                        border.width: 2
                        Item {
                            id: preview
                            anchors.fill: parent; anchors.margins: 4
                            Rectangle { anchors.fill: parent; color: "#f6f3ec" }
                            Image {
                                anchors.fill: parent
                                visible: button.modelData.style !== T.PhotoFrameStyle.none && button.modelData.thumbnail.length > 0
                                source: visible ? "image://assets/" + button.modelData.thumbnail : ""
                                sourceSize: panel.landscape ? Qt.size(142, 107) : Qt.size(96, 142)
                                asynchronous: true
                            }
                            Item {
                                readonly property rect window: button.modelData.window
                                x: preview.width * window.x; y: preview.height * window.y
                                width: preview.width * window.width; height: preview.height * window.height
                                clip: true
                                CachedImage {
                                    anchors.fill: parent
                                    fillMode: CachedImage.PreserveAspectCrop
                                    image: panel.thumbnail
                                }
                            }
                        }
                        PressArea { anchors.fill: parent; ringInside: true; onActivated: panel.store.selectFrame(button.modelData.style) }
                    }
                }
            }
        }
        SpringScroller { id: frameScroller; flickable: frameFlick; response: 0.32; damping: 0.86 }
    }
    function centreFrame(animated) { frameScroller.centreOn(20 + store.selectedFrameStyle * tileStep + tileSize.width / 2, animated) }
    Connections { target: panel.store; function onSelectedFrameStyleChanged() { panel.centreFrame(true) } }
    Component.onCompleted: Qt.callLater(centreFrame, false)
}
