// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo

// A round glass button with a symbol; `enabled` false dims the symbol and drops the background.
Item {
    id: button
    property string symbol: ""
    property real symbolSize: 19
    property color symbolColor: Qt.rgba(1, 1, 1, 0.95)
    property color disabledSymbolColor: Qt.rgba(1, 1, 1, 0.28)
    property color fill: Qt.rgba(1, 1, 1, 0.14)
    property bool showsBackgroundWhenDisabled: false
    property string accessibleName: ""
    signal clicked()
    width: 42; height: 42

    Accessible.role: Accessible.Button
    Accessible.name: accessibleName

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: button.fill
        border.color: Qt.rgba(1, 1, 1, 0.18)
        border.width: 0.5
        visible: button.enabled || button.showsBackgroundWhenDisabled
        scale: area.pressed ? 0.92 : 1
        Behavior on scale { NumberAnimation { duration: 90 } }
    }
    SymbolIcon {
        anchors.centerIn: parent
        width: button.symbolSize; height: button.symbolSize
        name: button.symbol
        color: button.enabled ? button.symbolColor : button.disabledSymbolColor
    }
    PressArea {
        id: area
        anchors.fill: parent
        enabled: button.enabled
        ringRadius: width / 2 + 3
        onActivated: button.clicked()
    }
}
