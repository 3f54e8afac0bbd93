// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo.Types

// The library tile: the newest saved photo on a dark rounded card (the one saved in this run, else
// the newest file of the photo library folder, `savedFile`), or the "btn_photo" artwork when
// there is none.
Item {
    id: tile
    property var image
    property url savedFile
    readonly property bool hasImage: photo.hasImage || savedThumbnail.status === Image.Ready
    width: 53
    height: 64

    Image {
        anchors.fill: parent
        visible: !tile.hasImage
        source: "image://assets/btn_photo"
        sourceSize: Qt.size(106, 128)
    }
    Item {
        visible: tile.hasImage
        width: 50; height: 64
        anchors.centerIn: parent
        Rectangle { anchors.fill: parent; anchors.topMargin: 2; anchors.bottomMargin: -2; radius: 5; color: Qt.rgba(0, 0, 0, 0.22) }
        Rectangle { anchors.fill: parent; radius: 5; color: Qt.rgba(0, 0, 0, 0.82) }
        CameraImage {
            id: photo
            anchors.fill: parent
            anchors.margins: 1
            image: tile.image
        }
        Image {
            id: savedThumbnail
            objectName: "savedFileThumbnail"
            anchors.fill: parent
            anchors.margins: 1
            visible: !photo.hasImage
            source: photo.hasImage ? "" : tile.savedFile
            sourceSize: Qt.size(100, 128)
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
        }
        Rectangle {
            anchors.fill: parent
            radius: 5
            color: "transparent"
            border.width: 1.5
            border.color: Qt.rgba(0, 0, 0, 0.75)
        }
    }
}
