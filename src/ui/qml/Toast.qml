// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick

// A short message over the screen, shown while `shown`: semibold white text in a capsule of
// black at 72 %, 18 points of inset left and right and 10 above and below, appearing with
// opacity and scale. A text wider than `maximumWidth` wraps onto a second line (and is cut after it).
Rectangle {
    id: root
    property string messageKey: ""
    // Fills the "%1" of texts that name something (file names); empty for the others.
    property string argument: ""
    readonly property alias text: label.text
    property bool shown: false
    // The widest the capsule grows, its insets included.
    property real maximumWidth: 361
    width: label.width + 36
    height: label.height + 20
    radius: Math.min(height / 2, 22)
    color: Qt.rgba(0, 0, 0, 0.72)
    opacity: shown ? 1 : 0
    scale: shown ? 1 : 0.92
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.InOutQuad } }
    Behavior on scale { NumberAnimation { duration: 180; easing.type: Easing.OutQuad } }
    Text {
        id: label
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.maximumWidth - 36)
        wrapMode: Text.WordWrap
        maximumLineCount: 2
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        text: {
            if (root.messageKey.length === 0) return ""
            const message = qsTrId(root.messageKey)
            return root.argument.length > 0 && message.indexOf("%1") >= 0 ? message.arg(root.argument) : message
        }
        color: "white"
        font.pixelSize: 15
        font.weight: Font.DemiBold
    }
}
