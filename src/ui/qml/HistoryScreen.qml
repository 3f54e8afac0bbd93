// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo
import Tessivo.Types

// The saved photos: the image files of the photo library folder, newest first, under the day each
// was saved, in a grid of three columns in a phone-sized window and as many as fit a wide one (the
// root view gives the screen the whole window then). A photo opens in the editor (it is imported
// like a picked photo); the bar names the folder and opens it; the buttons return to the camera or
// pick a photo from anywhere.
Item {
    id: root
    objectName: "historyScreen"
    required property TessivoStore store
    required property SavedPhotoFolder savedPhotos
    // Opens a saved photo (a file URL) in the editor.
    signal openPhoto(url file)
    // Asks for the file picker.
    signal pickPhoto()
    // A folder could not be opened: its address is shown instead.
    signal folderUnopened(string path)
    width: 393
    height: 852
    // Tiles of 97 × 143 points, 20 apart, 28 from the sides; three at the phone's width.
    readonly property int columns: Math.max(3, Math.floor((width - 2 * 28 + 20) / (97 + 20)))
    readonly property real gridWidth: columns * 97 + (columns - 1) * 20
    // Where the column's fixed places lie: the bottom buttons keep their distance from the foot.
    readonly property real centreX: width / 2
    readonly property real footY: height - 852
    Binding { target: root.savedPhotos; property: "columns"; value: root.columns }

    Component.onCompleted: savedPhotos.refresh()
    // Escape goes back to the camera.
    function dismissTopmost() {
        store.resetToCamera()
        return true
    }

    Rectangle { anchors.fill: parent; color: Qt.rgba(8 / 255, 13 / 255, 40 / 255, 1) }

    // Only the rows in view (and a screen's worth around them) are made; each tile's thumbnail is
    // decoded off the main thread at the tile's size and cached, so a large library opens as fast
    // and as light as a small one.
    ListView {
        id: flick
        objectName: "historyGrid"
        anchors.fill: parent
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        cacheBuffer: 852
        header: Item { width: 1; height: 128 }
        footer: Item { width: 1; height: 190 }
        model: root.savedPhotos.rows
        delegate: Item {
            id: row
            required property string dateText
            required property var photos
            required property bool firstDay
            required property bool lastOfDay
            x: (root.width - root.gridWidth) / 2
            width: root.gridWidth
            // Days 24 apart, a date 10 above its photos, rows of photos 21 apart.
            height: row.dateText !== "" ? (row.firstDay ? 0 : 24) + dateLoader.height + 10
                                        : 143 + (row.lastOfDay ? 0 : 21)
            Loader {
                id: dateLoader
                y: row.firstDay ? 0 : 24
                active: row.dateText !== ""
                sourceComponent: Text {
                    objectName: "historyDate"
                    text: row.dateText
                    color: "white"
                    font.pixelSize: 14
                    font.weight: Font.Medium
                }
            }
            Row {
                spacing: 20
                Repeater {
                    model: row.photos
                    Item {
                        id: cell
                        objectName: "historyPhoto"
                        required property url modelData
                        width: 97; height: 143
                        Accessible.role: Accessible.Button
                        Accessible.name: qsTrId("history.openPhoto")
                        Rectangle { anchors.fill: parent; radius: 4; color: Qt.rgba(1, 1, 1, 0.06) }
                        SavedPhotoThumbnail {
                            objectName: "historyThumbnail"
                            anchors.fill: parent
                            source: cell.modelData
                            tileSize: Qt.size(194, 286)
                            fillMode: CachedImage.PreserveAspectCrop
                            clip: true
                        }
                        PressArea {
                            anchors.fill: parent
                            ringRadius: 4
                            onActivated: root.openPhoto(cell.modelData)
                        }
                    }
                }
            }
        }
    }
    Text {
        objectName: "historyEmpty"
        visible: root.savedPhotos.count === 0
        width: Math.min(root.width, 393) - 56
        x: root.centreX - width / 2; y: 300
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: qsTrId("history.empty")
        color: Qt.rgba(1, 1, 1, 0.6)
        font.pixelSize: 15
    }

    // ---- The bar: back, title, the folder and a button that opens it ----
    Rectangle {
        width: root.width; height: 118
        color: Qt.rgba(8 / 255, 13 / 255, 40 / 255, 0.94)
    }
    RoundIconButton {
        objectName: "historyBackButton"
        x: 49 - width / 2; y: 81 - height / 2
        symbol: "chevron.left"
        accessibleName: qsTrId("common.back")
        onClicked: root.store.resetToCamera()
    }
    Text {
        x: root.centreX - width / 2; y: 70 - height / 2
        text: qsTrId("history.title")
        color: "white"
        font.pixelSize: 17
        font.weight: Font.DemiBold
    }
    Text {
        objectName: "historyFolder"
        width: root.width > 393 ? 420 : 220
        x: root.centreX - width / 2; y: 93 - height / 2
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideMiddle
        text: root.savedPhotos.displayPath
        color: Qt.rgba(186 / 255, 194 / 255, 238 / 255, 1)
        font.pixelSize: 12
    }
    RoundIconButton {
        objectName: "historyOpenFolderButton"
        x: root.width - 49 - width / 2; y: 81 - height / 2
        symbol: "folder"
        accessibleName: qsTrId("history.openFolder")
        onClicked: if (!root.savedPhotos.openFolder()) root.folderUnopened(root.savedPhotos.displayPath)
    }

    // ---- Back to the camera, or a photo from anywhere ----
    Item {
        width: 186; height: 85
        x: root.centreX + 0.5 - width / 2
        y: root.footY + 730.5 - height / 2
        Image {
            anchors.fill: parent
            source: "image://assets/btn_start"
            sourceSize: Qt.size(372, 170)
            fillMode: Image.Stretch
        }
        Text {
            anchors.centerIn: parent
            text: qsTrId("history.takePhoto")
            color: "white"
            font.pixelSize: 20
            font.weight: Font.DemiBold
        }
        PressArea {
            objectName: "historyTakePhotoButton"
            anchors.fill: parent
            ringRadius: 30
            onActivated: root.store.resetToCamera()
        }
    }
    Rectangle {
        objectName: "historyPickButton"
        width: pickLabel.implicitWidth + 32; height: 36; radius: 18
        x: root.centreX + 0.5 - width / 2; y: root.footY + 800 - height / 2
        color: Qt.rgba(1, 1, 1, pickArea.pressed ? 0.18 : 0.1)
        Text {
            id: pickLabel
            anchors.centerIn: parent
            text: qsTrId("history.choosePhoto")
            color: "white"
            font.pixelSize: 14
            font.weight: Font.Medium
        }
        PressArea {
            id: pickArea
            anchors.fill: parent
            ringRadius: 18
            onActivated: root.pickPhoto()
        }
    }
}
