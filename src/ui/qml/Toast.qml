import QtQuick

// A short message over the screen, shown while `shown`: semibold white text in a capsule of
// black at 72 %, 18 points of inset left and right and 10 above and below, appearing with
// opacity and scale.
Rectangle {
    id: root
    property string messageKey: ""
    property bool shown: false
    width: label.implicitWidth + 36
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
        text: root.messageKey.length > 0 ? qsTrId(root.messageKey) : ""
        color: "white"
        font.pixelSize: 15
        font.weight: Font.DemiBold
    }
}
