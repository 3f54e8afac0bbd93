// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo
import QtQuick.Controls
import Tessivo.Types

// The subject panel (entity and shape tools): a hint to brush over the photo, then the clear
// button and one tile per detected subject (tap: select or deselect; a selected one shows its
// delete badge). Without subjects it says so and offers the shapes; the shape tool shows the row
// of shapes that add a colour region.
Item {
    id: panel
    required property TessivoStore store
    width: 393; height: 167

    readonly property bool isShapeTool: store.editorTool === T.EditorTool.shape
    readonly property var subjects: store.editorSubjects
    readonly property bool hasSelection: {
        for (let i = 0; i < subjects.length; ++i) if (subjects[i].selected) return true
        return false
    }

    Row {
        x: (393 - width) / 2; y: 12
        spacing: 6
        SymbolIcon { name: panel.isShapeTool ? "plus" : "hand.draw"; width: 16; height: 16; anchors.verticalCenter: parent.verticalCenter; color: Qt.rgba(1, 1, 1, 0.7) }
        Text {
            objectName: "panelHint"
            text: qsTrId(panel.isShapeTool ? "shape.hint" : "entity.brush.hint")
            color: Qt.rgba(1, 1, 1, 0.7)
            font.pixelSize: 13
        }
    }

    // Subjects.
    // Eight points of room above the tiles keep the delete badges and their focus rings whole.
    Item {
        objectName: "subjectPalette"
        visible: !panel.isShapeTool
        y: 32
        width: 393; height: 88
        clip: true
        Flickable {
            id: subjectFlick
            anchors.fill: parent
            contentWidth: subjectRow.width + 40
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            StripWheel { flickable: subjectFlick }
            boundsBehavior: Flickable.StopAtBounds
            Row {
                id: subjectRow
                x: 20; y: 8
                spacing: 0
                Item {
                    // EntityClearSelectionButton
                    objectName: "subjectClear"
                    width: 76; height: 80
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTrId("entity.selection.none")
                    Rectangle {
                        x: 6; y: 4; width: 64; height: 64; radius: 14
                        color: Qt.rgba(1, 1, 1, 0.08)
                        border.color: !panel.hasSelection ? Qt.rgba(109 / 255, 128 / 255, 1, 1) : "transparent"
                        border.width: 2
                        SymbolIcon { anchors.centerIn: parent; width: 26; height: 26; name: "circle.slash"; color: Qt.rgba(1, 1, 1, 0.8) }
                    }
                    Text {
                        y: 68; width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: qsTrId("entity.selection.none")
                        color: Qt.rgba(1, 1, 1, 0.6)
                        font.pixelSize: 10
                        fontSizeMode: Text.HorizontalFit; minimumPixelSize: 7
                    }
                    PressArea { anchors.fill: parent; ringInside: true; onActivated: panel.store.clearSubjectSelection() }
                }
                Repeater {
                    model: panel.subjects
                    Item {
                        // EntitySubjectPaletteButton
                        id: subjectButton
                        required property var modelData
                        required property int index
                        objectName: "subject_" + index
                        width: 76; height: 80
                        Accessible.role: Accessible.Button
                        Accessible.name: qsTrId("editor.tool.entity")
                        Accessible.selected: modelData.selected
                        Rectangle {
                            x: 6; y: 4; width: 64; height: 64; radius: 14
                            color: Qt.rgba(1, 1, 1, 0.08)
                            border.color: subjectButton.modelData.selected ? Qt.rgba(109 / 255, 128 / 255, 1, 1) : "transparent"
                            border.width: 2
                            CachedImage {
                                id: thumb
                                anchors.fill: parent; anchors.margins: 4
                                fillMode: CachedImage.PreserveAspectFit
                                image: subjectButton.modelData.thumbnail
                            }
                            SymbolIcon {
                                visible: !thumb.hasImage
                                anchors.centerIn: parent; width: 28; height: 28
                                name: "person.crop.rectangle"; color: Qt.rgba(1, 1, 1, 0.7)
                            }
                        }
                        PressArea { anchors.fill: parent; ringInside: true; onActivated: panel.store.toggleSubjectByID(subjectButton.modelData.id) }
                        Rectangle {
                            objectName: "subjectDelete_" + subjectButton.index
                            visible: subjectButton.modelData.selected
                            width: 22; height: 22; radius: 11
                            x: 68 - width / 2; y: 8 - height / 2
                            color: Qt.rgba(0.9, 0.22, 0.2, 1)
                            border.color: "white"; border.width: 1.5
                            Accessible.role: Accessible.Button
                            Accessible.name: qsTrId("entity.selection.delete")
                            SymbolIcon { anchors.centerIn: parent; width: 12; height: 12; name: "minus" }
                            PressArea { anchors.fill: parent; ringRadius: 14; onActivated: panel.store.deleteSubjectByID(subjectButton.modelData.id) }
                        }
                    }
                }
                Item {
                    // While subjects are being found; afterwards, when none was found, the message.
                    visible: panel.subjects.length === 0
                    width: 270; height: 80
                    BusyRing {
                        objectName: "subjectSearchIndicator"
                        visible: panel.store.isIdentifyingEntity || !panel.store.hasAttemptedEntityRecognition
                        width: 32; height: 32
                        x: 12; y: 20
                    }
                    Column {
                        objectName: "noSubjectMessage"
                        visible: !panel.store.isIdentifyingEntity && panel.store.hasAttemptedEntityRecognition
                        x: 10; y: 8
                        width: 255
                        spacing: 8
                        Text {
                            width: parent.width
                            text: qsTrId("entity.subject.none")
                            color: Qt.rgba(1, 1, 1, 0.8)
                            font.pixelSize: 13
                            wrapMode: Text.WordWrap
                        }
                        Rectangle {
                            objectName: "useShapes"
                            width: useLabel.implicitWidth + 28; height: 30; radius: 15
                            color: Qt.rgba(109 / 255, 128 / 255, 1, 1)
                            Text { id: useLabel; anchors.centerIn: parent; text: qsTrId("entity.subject.useShapes"); color: "white"; font.pixelSize: 13; font.weight: Font.DemiBold }
                            PressArea { anchors.fill: parent; onActivated: panel.store.selectTool(T.EditorTool.shape) }
                        }
                    }
                }
            }
        }
    }

    // Shapes (shape tool): each tap adds a colour region of that shape.
    Item {
        objectName: "shapeRow"
        visible: panel.isShapeTool
        y: 40
        width: 393; height: 80
        clip: true
        Flickable {
            id: shapeFlick
            anchors.fill: parent
            contentWidth: 20 * 2 + 10 * 64 - 8
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            StripWheel { flickable: shapeFlick }
            boundsBehavior: Flickable.StopAtBounds
            Row {
                x: 20; y: 8
                spacing: 8
                Repeater {
                    model: 10
                    Rectangle {
                        id: shapeButton
                        required property int index
                        objectName: "shape_" + index
                        width: 56; height: 56; radius: 14
                        color: Qt.rgba(1, 1, 1, 0.08)
                        border.color: panel.store.selectedShape === index ? Qt.rgba(109 / 255, 128 / 255, 1, 1) : "transparent"
                        border.width: 2
                        CachedImage {
                            anchors.fill: parent; anchors.margins: 10
                            fillMode: CachedImage.PreserveAspectFit
                            image: EditorCatalog.shapeIcon(shapeButton.index, 72, "white")
                        }
                        PressArea { anchors.fill: parent; onActivated: panel.store.addColorRegionOfShape(shapeButton.index) }
                    }
                }
            }
        }
    }
}
