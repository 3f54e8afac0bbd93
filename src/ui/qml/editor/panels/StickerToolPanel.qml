// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo
import Tessivo.Types

// The sticker panel: the category row ("mine" first: the user's own cut-outs) over a grid of the
// category's stickers. A tap adds the sticker; a user sticker also shows its delete button. A user
// sticker whose image cannot be read is not added and shows as unavailable.
Item {
    id: panel
    required property TessivoStore store
    width: 393; height: 167

    readonly property var categories: store.stickerCategoryList
    property string selectedCategoryID: {
        const state = EditorCatalog.initialPanelState
        for (let i = 0; i < categories.length; ++i) if (categories[i].id === state) return state
        return "mine"
    }
    property string selectedUserStickerID: ""
    // User stickers found unreadable in this panel's life.
    property var unavailableUserStickerIDs: ({})
    readonly property var selectedCategory: {
        for (let i = 0; i < categories.length; ++i) if (categories[i].id === selectedCategoryID) return categories[i]
        return categories.length > 0 ? categories[0] : ({ "id": "", "title": "", "stickers": [] })
    }

    function tapSticker(sticker) {
        if (sticker.userStickerID.length === 0) {
            store.addBuiltInSticker(sticker.assetName)
            return
        }
        if (!store.addUserStickerByID(sticker.userStickerID)) {
            const unavailable = Object.assign({}, unavailableUserStickerIDs)
            unavailable[sticker.userStickerID] = true
            unavailableUserStickerIDs = unavailable
        }
        selectedUserStickerID = sticker.userStickerID
    }
    function deleteUserSticker(id) {
        // Removed from the library, the photo and the undo history by the store.
        store.deleteUserStickerByID(id)
        selectedUserStickerID = ""
    }

    Item {
        id: categoryRow
        x: 11; y: 10
        width: 371; height: 30
        clip: true
        Flickable {
            id: categoryFlick
            anchors.fill: parent
            contentWidth: categoryButtons.width
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            StripWheel { flickable: categoryFlick }
            boundsBehavior: Flickable.StopAtBounds
            Row {
                id: categoryButtons
                spacing: 6
                Repeater {
                    model: panel.categories
                    Rectangle {
                        id: categoryButton
                        required property var modelData
                        required property int index
                        objectName: "stickerCategory_" + modelData.id
                        readonly property bool selected: modelData.id === panel.selectedCategoryID
                        width: title.implicitWidth + 24; height: 30; radius: 15
                        color: selected ? Qt.rgba(109 / 255, 128 / 255, 1, 0.9) : Qt.rgba(1, 1, 1, 0.08)
                        Text {
                            id: title
                            anchors.centerIn: parent
                            text: categoryButton.modelData.title
                            color: categoryButton.selected ? "white" : Qt.rgba(1, 1, 1, 0.7)
                            font.pixelSize: 13; font.weight: Font.Medium
                        }
                        PressArea {
                            anchors.fill: parent
                            ringRadius: 15
                            ringInside: true
                            onActivated: {
                                panel.selectedCategoryID = categoryButton.modelData.id
                                categoryScroller.centreOn(categoryButton.x + categoryButton.width / 2, true)
                            }
                        }
                    }
                }
            }
        }
        SpringScroller { id: categoryScroller; flickable: categoryFlick; response: 0.28; damping: 0.84 }
    }

    SymbolIcon {
        // An empty category ("mine" before any subject was cut out).
        objectName: "stickerEmpty"
        visible: panel.selectedCategory.stickers.length === 0
        x: (393 - width) / 2; y: 48 + (116 - height) / 2
        width: 34; height: 34
        name: "photo.on.rectangle"
        color: Qt.rgba(1, 1, 1, 0.3)
    }
    Flickable {
        id: gridFlick
        objectName: "stickerGrid"
        x: 11; y: 48
        width: 371; height: 116
        clip: true
        contentWidth: width
        contentHeight: grid.height + 8
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        Grid {
            id: grid
            columns: 5
            columnSpacing: 14
            // Two whole rows fill the 116-point window (4 + 54 + 4 + 54), clear of the tool tabs below;
            // the 4 points above keep a user sticker's delete badge whole.
            rowSpacing: 4
            x: (gridFlick.width - (5 * 54 + 4 * 14)) / 2
            y: 4
            Repeater {
                model: panel.selectedCategory.stickers
                Rectangle {
                    id: cell
                    required property var modelData
                    required property int index
                    objectName: "sticker_" + index
                    readonly property bool isUser: modelData.userStickerID.length > 0
                    readonly property bool unavailable: isUser && (panel.unavailableUserStickerIDs[modelData.userStickerID] === true
                                                                   || (!userThumb.hasImage && cell.loaded))
                    property bool loaded: false
                    width: 54; height: 54; radius: 10
                    color: Qt.rgba(1, 1, 1, 0.06)
                    Image {
                        visible: !cell.isUser
                        anchors.fill: parent; anchors.margins: 4
                        source: visible ? "image://assets/" + cell.modelData.assetName : ""
                        sourceSize: Qt.size(92, 92)
                        fillMode: Image.PreserveAspectFit
                        asynchronous: true
                    }
                    CachedImage {
                        id: userThumb
                        visible: cell.isUser
                        anchors.fill: parent; anchors.margins: 4
                        fillMode: CachedImage.PreserveAspectFit
                        opacity: cell.unavailable ? 0.3 : 1
                        Component.onCompleted: {
                            if (cell.isUser) image = panel.store.userStickerThumbnail(cell.modelData.userStickerID)
                            cell.loaded = true
                        }
                    }
                    SymbolIcon {
                        // An unreadable user sticker.
                        visible: cell.unavailable
                        anchors.centerIn: parent; width: 22; height: 22
                        name: "nosign"; color: Qt.rgba(1, 1, 1, 0.6)
                    }
                    PressArea { anchors.fill: parent; onActivated: panel.tapSticker(cell.modelData) }
                    Rectangle {
                        objectName: "stickerDelete_" + cell.index
                        visible: cell.isUser && panel.selectedUserStickerID === cell.modelData.userStickerID
                        width: 24; height: 24; radius: 12
                        x: parent.width - width + 6; y: -4
                        color: Qt.rgba(0.9, 0.22, 0.2, 1)
                        border.color: "white"; border.width: 1.5
                        Accessible.role: Accessible.Button
                        Accessible.name: qsTrId("entity.selection.delete")
                        SymbolIcon { anchors.centerIn: parent; width: 12; height: 12; name: "trash.fill" }
                        PressArea { anchors.fill: parent; onActivated: panel.deleteUserSticker(cell.modelData.userStickerID) }
                    }
                }
            }
        }
    }
}
