import QtQuick
import QtQuick.Controls
import Tessivo.Types

// The saved photos of this run, in a three-column grid, with a button back to the camera.
Item {
    id: root
    required property TessivoStore store
    width: 393
    height: 852

    readonly property int itemCount: store.savedPhotoCount > 0 ? store.savedPhotoCount : 9
    function itemSource(index) {
        if (store.savedPhotoCount > 0)
            return "image://store/history/" + index + "/" + store.savedPhotoCount
        const finalKey = ImageKeys.key(store.finalImage)
        if (finalKey.length > 0) return "image://store/finalImage/" + finalKey
        const sourceKey = ImageKeys.key(store.sourceImage)
        if (sourceKey.length > 0) return "image://store/sourceImage/" + sourceKey
        return "image://assets/img2"
    }

    Rectangle { anchors.fill: parent; color: "black" }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: 95 + grid.height + 190
        ScrollBar.vertical: null
        boundsBehavior: Flickable.StopAtBounds

        Grid {
            id: grid
            columns: 3
            columnSpacing: 20
            rowSpacing: 21
            x: 28 + (393 - 56 - (3 * 97 + 2 * 20)) / 2
            y: 95
            Repeater {
                model: root.itemCount
                Image {
                    width: 97; height: 143
                    source: root.itemSource(index)
                    sourceSize: Qt.size(194, 286)
                    fillMode: Image.PreserveAspectCrop
                    clip: true
                    asynchronous: true
                }
            }
        }
        Repeater {
            model: [105, 481]
            Text {
                x: 72; y: modelData
                text: "06/23/2025"
                color: "white"
                font.pixelSize: 14
                font.weight: Font.Medium
            }
        }
    }

    Item {
        width: 186; height: 85
        x: 197 - width / 2
        y: 730.5 - height / 2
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
        MouseArea { anchors.fill: parent; onClicked: root.store.resetToCamera() }
    }
}
