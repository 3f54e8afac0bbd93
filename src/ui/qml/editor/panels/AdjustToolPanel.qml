// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo
import Tessivo.Types

// The adjust panel: a row of the seven adjustment kinds, a header with the selected kind's value
// and reset, and its slider. While the slider moves, the value lives in a draft and is written
// 140 ms after the last change with an interactive preview; the end of the drag writes it at
// once with a full preview. A drag is one undo step, recorded at its first real change.
Item {
    id: panel
    required property TessivoStore store
    width: 393; height: 167

    property int selectedKind: T.PhotoAdjustmentKind.exposure
    property bool isChangingAdjustment: false
    property var adjustmentDraft: undefined
    property bool hasRecordedUndoStep: false
    readonly property var kinds: EditorCatalog.adjustmentKinds
    readonly property var kindInfo: kinds[selectedKind]
    readonly property real storedValue: store.adjustmentValues[selectedKind]
    readonly property real shownValue: adjustmentDraft !== undefined ? adjustmentDraft : storedValue
    readonly property bool canReset: EditorCatalog.isAdjustmentChanged(selectedKind, storedValue)

    function clamped(v) { return Math.max(kindInfo.minimum, Math.min(kindInfo.maximum, v)) }
    function isAdjusted(kind) { return EditorCatalog.isAdjustmentChanged(kind, store.adjustmentValues[kind]) }

    function beginDrag() {
        if (isChangingAdjustment) return
        isChangingAdjustment = true
        hasRecordedUndoStep = false
    }
    function changeDrag(value) {
        const v = clamped(value)
        if (!hasRecordedUndoStep && Math.abs(v - storedValue) > 1e-9) {
            store.recordUndoStep()
            hasRecordedUndoStep = true
        }
        adjustmentDraft = v
        commitTask.kind = selectedKind
        commitTask.restart()
    }
    function endDrag() {
        if (adjustmentDraft !== undefined) {
            commitTask.stop()
            store.writeAdjustment(selectedKind, clamped(adjustmentDraft), false)
            adjustmentDraft = undefined
        }
        isChangingAdjustment = false
        hasRecordedUndoStep = false
    }
    function reset() {
        commitTask.stop()
        adjustmentDraft = undefined
        store.resetAdjustment(selectedKind)
    }
    Timer {
        id: commitTask
        property int kind: 0
        interval: 140
        onTriggered: if (panel.adjustmentDraft !== undefined) panel.store.writeAdjustment(kind, panel.clamped(panel.adjustmentDraft), true)
    }

    // Kinds row.
    Item {
        id: kindRow
        y: 12
        width: 393; height: 64
        clip: true
        Flickable {
            id: kindFlick
            anchors.fill: parent
            contentWidth: 28 * 2 + panel.kinds.length * 58 + (panel.kinds.length - 1) * 12
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            StripWheel { flickable: kindFlick }
            boundsBehavior: Flickable.StopAtBounds
            Row {
                x: 28; y: 5
                spacing: 12
                Repeater {
                    model: panel.kinds
                    Rectangle {
                        id: kindButton
                        required property var modelData
                        required property int index
                        objectName: "adjustKind_" + modelData.key.split(".")[1]
                        readonly property bool selected: panel.selectedKind === index
                        width: 58; height: 54; radius: 12
                        color: selected ? Qt.rgba(109 / 255, 128 / 255, 1, 0.25) : Qt.rgba(1, 1, 1, 0.06)
                        border.color: selected ? Qt.rgba(109 / 255, 128 / 255, 1, 1) : "transparent"
                        border.width: 1.2
                        Accessible.role: Accessible.Button
                        Accessible.name: qsTrId(modelData.key)
                        SymbolIcon {
                            x: (parent.width - width) / 2; y: 8
                            width: 20; height: 20
                            name: kindButton.modelData.symbol
                            color: kindButton.selected ? "white" : Qt.rgba(1, 1, 1, 0.7)
                        }
                        Text {
                            width: parent.width - 4; x: 2; y: 32
                            horizontalAlignment: Text.AlignHCenter
                            text: qsTrId(kindButton.modelData.key)
                            color: kindButton.selected ? "white" : Qt.rgba(1, 1, 1, 0.6)
                            font.pixelSize: 11; font.weight: Font.Medium
                            fontSizeMode: Text.HorizontalFit; minimumPixelSize: 8
                        }
                        Rectangle {
                            // Marks a kind that differs from neutral.
                            visible: panel.isAdjusted(kindButton.index)
                            width: 5; height: 5; radius: 2.5
                            x: parent.width - 9; y: 5
                            color: Qt.rgba(1, 172 / 255, 48 / 255, 1)
                        }
                        PressArea { anchors.fill: parent; onActivated: panel.selectedKind = kindButton.index }
                    }
                }
            }
        }
        SpringScroller { id: kindScroller; flickable: kindFlick; response: 0.32; damping: 0.86 }
    }
    onSelectedKindChanged: {
        commitTask.stop()
        adjustmentDraft = undefined
        kindScroller.centreOn(28 + selectedKind * 70 + 29, true)
    }
    Component.onCompleted: Qt.callLater(kindScroller.centreOn, 28 + selectedKind * 70 + 29, false)

    // Header.
    Item {
        id: header
        x: 28; y: 84
        width: 337; height: 28
        SymbolIcon {
            id: headerSymbol
            width: 20; height: 20
            anchors.verticalCenter: parent.verticalCenter
            name: panel.kindInfo.symbol
        }
        Text {
            id: headerLabel
            anchors.left: headerSymbol.right; anchors.leftMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            text: qsTrId(panel.kindInfo.key)
            color: "white"
            font.pixelSize: 13; font.weight: Font.Medium
        }
        Text {
            objectName: "adjustValue"
            anchors.left: headerLabel.right; anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: EditorCatalog.adjustmentDisplayText(panel.selectedKind, panel.shownValue)
            color: Qt.rgba(1, 1, 1, 0.72)
            font.family: "monospace"
            font.pixelSize: 12; font.weight: Font.Medium
        }
        Item {
            objectName: "adjustReset"
            width: 44; height: 28
            anchors.right: parent.right
            enabled: panel.canReset
            Accessible.role: Accessible.Button
            Accessible.name: qsTrId("common.reset")
            SymbolIcon {
                anchors.centerIn: parent
                width: 15; height: 15
                name: "arrow.counterclockwise"
                color: parent.enabled ? "white" : Qt.rgba(1, 1, 1, 0.28)
            }
            PressArea { anchors.fill: parent; enabled: parent.enabled; onActivated: panel.reset() }
        }
    }

    EditorSlider {
        objectName: "adjustSlider"
        x: 28; y: header.y + header.height + 6
        width: 337; height: 24
        from: panel.kindInfo.minimum
        to: panel.kindInfo.maximum
        origin: panel.kindInfo.neutral
        value: panel.shownValue
        onBegan: panel.beginDrag()
        onMoved: (value) => panel.changeDrag(value)
        onEnded: panel.endDrag()
    }
}
