import QtQuick

// A short message over the screen, shown while `shown`.
Rectangle {
    id: root
    property string messageKey: ""
    property bool shown: false
    width: Math.max(label.implicitWidth + 40, 120)
    height: 44
    radius: 22
    color: Qt.rgba(0, 0, 0, 0.78)
    opacity: shown ? 1 : 0
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.InOutQuad } }
    Text {
        id: label
        anchors.centerIn: parent
        text: root.messageKey.length > 0 ? qsTrId(root.messageKey) : ""
        color: "white"
        font.pixelSize: 15
        font.weight: Font.Medium
    }
}
