// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo

// Undo and redo on the paper: two 34-point circles 5 points apart. A disabled button shows a dim
// symbol on no background and does not react.
Row {
    id: controls
    property bool canUndo: false
    property bool canRedo: false
    signal undo()
    signal redo()
    spacing: 5

    component HistoryButton: RoundIconButton {
        width: 34; height: 34
        symbolSize: 20
        fill: Qt.rgba(0, 0, 0, 0.42)
    }
    HistoryButton {
        objectName: "undoButton"
        symbol: "arrow.uturn.backward"
        accessibleName: "undo"
        enabled: controls.canUndo
        onClicked: controls.undo()
    }
    HistoryButton {
        objectName: "redoButton"
        symbol: "arrow.uturn.forward"
        accessibleName: "redo"
        enabled: controls.canRedo
        onClicked: controls.redo()
    }
}
