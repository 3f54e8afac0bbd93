import QtQuick
import Tessivo
import Tessivo.Types

// The row of tool tabs (337 × 46): one 68 × 36 cell per offered tool, the selected one scrolled
// to the centre with a spring when it changes.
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
                    MouseArea { anchors.fill: parent; onClicked: tabs.select(cell.modelData) }
                }
            }
        }
    }
    SpringScroller { id: scroller; flickable: flick; response: 0.3; damping: 0.86 }

    onSelectedToolChanged: centreSelected(true)
    onToolsChanged: Qt.callLater(centreSelected, false)
    // First shown: centre the selected tab once the row has its layout.
    Component.onCompleted: Qt.callLater(centreSelected, false)
}
