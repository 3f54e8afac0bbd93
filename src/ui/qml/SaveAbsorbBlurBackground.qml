// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick

// The blurred photo behind the flying print: the saved image filling the layout space (393 × 852, or a wide window's)
// (aspect fill, clipped), blurred with radius 28, saturation 1.08 and brightness +0.04, under a
// light top-to-bottom tint. It fades out over the last 8 % of the absorb progress.
Item {
    id: root
    // The saved image (an image URL such as "image://store/saveAbsorbImage/<key>").
    property string image: ""
    // The same image already blurred and graded; when empty a strongly down-sampled copy of
    // `image` stands in for the blur.
    property string blurredImage: ""
    property real progress: 0

    width: 393
    height: 852
    clip: true
    opacity: progress <= 0.92 ? 1 : Math.max(0, 1 - (progress - 0.92) / 0.08)

    Image {
        anchors.fill: parent
        source: root.blurredImage !== "" ? root.blurredImage : root.image
        // Stand-in blur: about one sample per blur radius, smoothly stretched back up.
        sourceSize: root.blurredImage !== "" ? undefined : Qt.size(Math.ceil(root.width / 14), Math.ceil(root.height / 14))
        fillMode: Image.PreserveAspectCrop
        smooth: true
        asynchronous: false
        cache: false
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(1, 1, 1, 0.12) }
            GradientStop { position: 0.5; color: Qt.rgba(0.427, 0.502, 1.0, 0.16) }
            GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.10) }
        }
    }
}
