// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo
import Tessivo.Types

// The filter tray: a navy sheet with a grab bar and a row of the twelve filters, each a live
// thumbnail of the camera picture with its name. A tap selects the filter (Tab and Enter reach the
// filters too); a downward drag of more than 46 points (or a flick) closes the tray.
Item {
    id: tray
    required property TessivoStore store
    required property FilterThumbnails thumbnails
    signal closeRequested()
    property real dragOffsetY: 0
    width: 393
    height: 218

    // Shadow above the sheet: black at 0.25, lifted by 3.
    Rectangle {
        x: 0; y: -3; width: 393; height: 240; radius: 18
        color: Qt.rgba(0, 0, 0, 0.25)
    }
    Rectangle {
        anchors.fill: parent
        anchors.bottomMargin: -20  // only the top corners are rounded
        radius: 18
        color: Qt.rgba(38 / 255, 53 / 255, 114 / 255, 1)
    }
    Rectangle {
        width: 31; height: 4; radius: 2
        x: (393 - width) / 2; y: 13
        color: Qt.rgba(165 / 255, 175 / 255, 217 / 255, 1)
    }

    // Vertical drags move and close the tray; horizontal ones scroll the row. With the x axis off
    // the handler reports no horizontal translation, so the drag is read from the pointer's own
    // scene positions, and kept from the last move for the release.
    DragHandler {
        id: drag
        target: null
        yAxis.enabled: true
        xAxis.enabled: false
        dragThreshold: 8
        property point moved: Qt.point(0, 0)
        property real speedY: 0
        onCentroidChanged: {
            if (!active) return
            moved = Qt.point(centroid.scenePosition.x - centroid.scenePressPosition.x,
                             centroid.scenePosition.y - centroid.scenePressPosition.y)
            speedY = centroid.velocity.y
            if (moved.y > Math.abs(moved.x)) tray.dragOffsetY = Math.max(moved.y, 0)
        }
        onActiveChanged: {
            if (active) return
            const closes = moved.y > Math.abs(moved.x) && (moved.y > 46 || moved.y + speedY * 0.2 > 110)
            moved = Qt.point(0, 0)
            speedY = 0
            tray.dragOffsetY = 0
            if (closes) tray.closeRequested()
        }
    }

    Flickable {
        id: scroller
        objectName: "filterRow"
        x: 0; y: 0; width: 393; height: 218
        contentWidth: row.width + 52
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        StripWheel { flickable: scroller }
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Row {
            id: row
            x: 26; y: 59
            spacing: 16
            Repeater {
                model: 12
                delegate: Column {
                    id: cell
                    required property int index
                    spacing: 10
                    width: 76
                    Item {
                        width: 66; height: 85
                        anchors.horizontalCenter: parent.horizontalCenter
                        CameraImage {
                            // The filter's thumbnail by aspect fill, clipped to the cell.
                            objectName: "filterThumbnail"
                            anchors.fill: parent
                            aspectFill: true
                            image: { tray.thumbnails.generation; return tray.thumbnails.thumbnail(cell.index) }
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: 3
                            color: "transparent"
                            border.width: 2
                            border.color: tray.store.selectedFilter === cell.index ? Qt.rgba(1, 172 / 255, 48 / 255, 1) : "transparent"
                        }
                        // The keyboard's way in; taps stay with the tap handler below.
                        PressArea {
                            objectName: "filterKey_" + cell.index
                            anchors.fill: parent
                            acceptedButtons: Qt.NoButton
                            ringRadius: 6
                            onActivated: tray.store.selectFilter(cell.index)
                        }
                    }
                    Text {
                        width: 76
                        horizontalAlignment: Text.AlignHCenter
                        text: qsTrId(tray.thumbnails.nameKey(cell.index))
                        color: Qt.rgba(163 / 255, 163 / 255, 163 / 255, 1)
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        elide: Text.ElideRight
                    }
                    TapHandler { onTapped: tray.store.selectFilter(cell.index) }
                }
            }
        }
    }
}
