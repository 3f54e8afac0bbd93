import QtQuick

// A screen whose content has not been built yet: the stage's name on black.
Item {
    property string stageName: ""
    width: 393
    height: 852
    Rectangle { anchors.fill: parent; color: Qt.rgba(8 / 255, 13 / 255, 40 / 255, 1) }
    Text {
        anchors.centerIn: parent
        text: stageName
        color: Qt.rgba(1, 0.694, 0.235, 1)
        font.pixelSize: 22
        font.weight: Font.DemiBold
    }
}
