import QtQuick

// Lays its content out in the fixed 393 × 852 design space, scaled uniformly by
// min(height / 852, width / 393) about its centre and centred; black around it.
Rectangle {
    id: root
    color: "black"
    default property alias content: space.data
    readonly property real designWidth: 393
    readonly property real designHeight: 852
    readonly property real scaleFactor: Math.min(height / designHeight, width / designWidth)

    Item {
        id: space
        width: root.designWidth
        height: root.designHeight
        anchors.centerIn: parent
        scale: root.scaleFactor
        transformOrigin: Item.Center
    }
}
