import QtQuick

// The keyboard focus ring: a light blue outline 3 points outside its parent.
Rectangle {
    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: -3
    color: "transparent"
    border.width: 2
    border.color: Qt.rgba(140 / 255, 170 / 255, 1, 1)
    antialiasing: true
}
