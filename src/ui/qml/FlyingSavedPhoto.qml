import QtQuick

// The saved print: a white 337 × 499 card with the photo, aspect fill and clipped, in the
// 321 × 483 window at its centre.
Rectangle {
    id: root
    property string image: ""

    width: 337
    height: 499
    color: "white"

    Image {
        anchors.centerIn: parent
        width: 321
        height: 483
        source: root.image
        fillMode: Image.PreserveAspectCrop
        clip: true
        smooth: true
        mipmap: true
        asynchronous: false
        cache: false
    }
}
