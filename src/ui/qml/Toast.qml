import QtQuick

// A short message over the screen, shown while `shown`: semibold white text in a capsule of
// black at 72 %, 18 points of inset left and right and 10 above and below, appearing with
// opacity and scale.
Rectangle {
    id: root
    property string messageKey: ""
    // Fills the "%1" of texts that name something (file names); empty for the others.
    property string argument: ""
    readonly property alias text: label.text
    property bool shown: false
    width: label.width + 36
    height: label.implicitHeight + 20
    radius: height / 2
    color: Qt.rgba(0, 0, 0, 0.72)
    opacity: shown ? 1 : 0
    scale: shown ? 1 : 0.92
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.InOutQuad } }
    Behavior on scale { NumberAnimation { duration: 180; easing.type: Easing.OutQuad } }
    Text {
        id: label
        anchors.centerIn: parent
        width: Math.min(implicitWidth, 320)
        elide: Text.ElideRight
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
