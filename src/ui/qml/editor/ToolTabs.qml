// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo
import Tessivo.Types

// The row of tool tabs (337 × 46): one 68 × 36 cell per offered tool, the selected one scrolled
// to the centre with a spring when it changes. An edge with more tabs past it fades under a
// chevron; the wheel scrolls the row.
Item {
    id: tabs
    property var tools: []
    property int selectedTool: -1
    signal select(int tool)
    width: 337; height: 46
    clip: true

    readonly property real inset: 12
    readonly property real cellWidth: 68

    function labelKey(tool) {
        switch (tool) {
        case T.EditorTool.shape: return "editor.tool.shape"
        case T.EditorTool.entity: return "editor.tool.entity"
        case T.EditorTool.nubra: return "editor.tool.nubra"
        case T.EditorTool.text: return "editor.tool.text"
        case T.EditorTool.stroke: return "editor.tool.stroke"
        case T.EditorTool.sticker: return "editor.tool.sticker"
        case T.EditorTool.frame: return "editor.tool.frame"
        case T.EditorTool.adjust: return "editor.tool.adjust"
        }
        return ""
    }
    function centreSelected(animated) {
        const index = tools.indexOf(selectedTool)
        if (index >= 0) scroller.centreOn(inset + (index + 0.5) * cellWidth, animated)
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: tabs.inset * 2 + tabs.tools.length * tabs.cellWidth
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        StripWheel { flickable: flick }
        boundsBehavior: Flickable.StopAtBounds
        Row {
            x: tabs.inset
            y: (tabs.height - 36) / 2
            Repeater {
                model: tabs.tools
                Item {
                    id: cell
                    objectName: "toolTab_" + tabs.labelKey(modelData).split(".")[2]
                    required property int modelData
                    readonly property bool selected: modelData === tabs.selectedTool
                    width: tabs.cellWidth; height: 36
                    Accessible.role: Accessible.PageTab
                    Accessible.name: label.text
                    Text {
                        id: label
                        width: parent.width - 4
                        x: 2; y: 4
                        height: 18
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        text: qsTrId(tabs.labelKey(cell.modelData))
                        color: cell.selected ? "white" : Qt.rgba(1, 1, 1, 0.42)
                        font.pixelSize: 14
                        font.weight: Font.Medium
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 10
                        elide: Text.ElideNone
                    }
                    Rectangle {
                        width: 18; height: 2; radius: 1
                        x: (parent.width - width) / 2
                        y: label.y + label.height + 9
                        color: cell.selected ? Qt.rgba(109 / 255, 128 / 255, 1, 1) : "transparent"
                    }
                    PressArea {
                        anchors.fill: parent
                        ringRadius: 6
                        onActivated: tabs.select(cell.modelData)
                        // A tab reached with the keyboard scrolls into view.
                        onActiveFocusChanged: if (activeFocus) scroller.centreOn(cell.x + tabs.inset + cell.width / 2, true)
                    }
                }
            }
        }
    }
    SpringScroller { id: scroller; flickable: flick; response: 0.3; damping: 0.86 }

    // More tabs past an edge: that edge fades out under a chevron, and a click on it scrolls on by
    // two tabs.
    readonly property bool moreBefore: flick.contentX > 1
    readonly property bool moreAfter: flick.contentX < flick.contentWidth - flick.width - 1
    component EdgeHint: Item {
        id: hint
        property bool leading: false
        property bool shown: false
        signal clicked()
        width: 40
        opacity: shown ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 150 } }
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: hint.leading ? "#08080a" : "#0008080a" }
                GradientStop { position: 0.65; color: "#e608080a" }
                GradientStop { position: 1; color: hint.leading ? "#0008080a" : "#08080a" }
            }
        }
        SymbolIcon {
            x: hint.leading ? 4 : hint.width - width - 4
            // Level with the tab labels (18 tall, 4 below the top of a 36-point cell).
            y: (hint.height - 36) / 2 + 4 + (18 - height) / 2
            width: 12; height: 12
            name: hint.leading ? "chevron.left" : "chevron.right"
            color: Qt.rgba(1, 1, 1, 0.75)
        }
        MouseArea {
            anchors.fill: parent
            enabled: hint.shown
            onClicked: hint.clicked()
        }
    }
    function scrollByTabs(count) { scroller.centreOn(flick.contentX + flick.width / 2 + count * cellWidth, true) }
    EdgeHint {
        objectName: "toolTabsMoreBefore"
        height: tabs.height
        leading: true
        shown: tabs.moreBefore
        onClicked: tabs.scrollByTabs(-2)
    }
    EdgeHint {
        objectName: "toolTabsMoreAfter"
        x: tabs.width - width
        height: tabs.height
        shown: tabs.moreAfter
        onClicked: tabs.scrollByTabs(2)
    }

    onSelectedToolChanged: centreSelected(true)
    onToolsChanged: Qt.callLater(centreSelected, false)
    // First shown: centre the selected tab once the row has its layout.
    Component.onCompleted: Qt.callLater(centreSelected, false)
}
