// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick

// The absorb animation after a save: the saved print flies from `start` along a curve into the
// camera screen's saved-photo thumbnail at `end`, shrinking, tilting and fading, over a blurred
// copy of itself. Everything follows `progress` (0 … 1), which the root view animates; positions
// are in the root view's design space (393 × 852, or the whole of a wide window). The print starts
// at the size the editor showed it (`startScale` times its phone size) and ends at the tile's.
Item {
    id: root
    property string image: ""
    property var photo          // the saved image itself (a QImage), for the print's proportions
    property bool framed: false
    property real progress: 0
    property point start: Qt.point(196.5, 372.5)
    property point end: Qt.point(65.5, 731)
    property real startScale: 1

    width: 393
    height: 852

    // p is the raw progress, c the progress limited to 0 … 1.
    readonly property real p: progress
    readonly property real c: Math.max(0, Math.min(1, progress))

    // 1 − 0.89 c^1.35 for a print that starts at its phone size.
    readonly property real printScale: 0.11 + (startScale - 0.11) * (1 - Math.pow(c, 1.35))
    readonly property real printRotation: -5.5 * Math.sin(Math.PI * p)
    readonly property real printOpacity: p <= 0.72 ? 1 : Math.max(0, 1 - (p - 0.72) / 0.28)
    readonly property real printBlur: 1.1 * Math.max(0, (p - 0.56) / 0.44)
    readonly property real shadowOpacity: Math.max(0, 0.24 * (1 - p))
    // Cubic Bézier from start through two control points to end, travelled with t = c^1.72. The
    // control points lie where the tile is: (184, 540) and (78, 716) for the phone's tile at
    // (65.5, 731).
    readonly property point printCenter: {
        const t = Math.pow(c, 1.72);
        const u = 1 - t;
        const a = u * u * u, b = 3 * t * u * u, d = 3 * t * t * u, e = t * t * t;
        const c1 = Qt.point(end.x + 118.5, end.y - 191), c2 = Qt.point(end.x + 12.5, end.y - 15);
        return Qt.point(a * start.x + b * c1.x + d * c2.x + e * end.x,
                        a * start.y + b * c1.y + d * c2.y + e * end.y);
    }

    // The store serves the blurred backdrop next to the image itself.
    readonly property string backdropImage: {
        const prefix = "image://store/saveAbsorbImage/";
        return image.startsWith(prefix) ? "image://store/saveAbsorbBackdropImage/" + image.substring(prefix.length) : "";
    }

    SaveAbsorbBlurBackground {
        anchors.fill: parent
        image: root.image
        blurredImage: root.backdropImage
        progress: root.p
    }

    // The print's shadow: black at 0.24 × (1 − p), radius 18, offset (0, 8), cast by the scaled,
    // rotated and faded print. The soft edge is a stack of rounded rectangles, each a little larger
    // and fainter, moved with the print: nothing is painted on the main thread while it flies (a
    // blurred canvas shadow took 1.5 s to paint its first frame, and the flight was never seen).
    Item {
        id: shadow
        objectName: "absorbShadow"
        readonly property int layers: 6
        // The stacked layers reach 1 − (1 − 1/layers)^layers at the centre; scaled back to 1.
        readonly property real coverage: 1 - Math.pow(1 - 1 / layers, layers)
        width: flyingPrint.width
        height: flyingPrint.height
        x: root.printCenter.x - width / 2
        y: root.printCenter.y - height / 2 + 8
        opacity: root.shadowOpacity * root.printOpacity / coverage
        visible: opacity > 0.001
        transform: [
            Scale {
                origin.x: shadow.width / 2
                origin.y: shadow.height / 2
                xScale: root.printScale
                yScale: root.printScale
            },
            Rotation {
                origin.x: shadow.width / 2
                origin.y: shadow.height / 2
                angle: root.printRotation
            }
        ]
        Repeater {
            model: shadow.layers
            Rectangle {
                readonly property real spread: 18 * (index + 1) / shadow.layers - 9
                x: -spread
                y: -spread
                width: shadow.width + 2 * spread
                height: shadow.height + 2 * spread
                radius: Math.max(0, spread + 9)
                color: Qt.rgba(0, 0, 0, 1 / shadow.layers)
            }
        }
    }

    FlyingSavedPhoto {
        id: flyingPrint
        image: root.image
        photo: root.photo
        framed: root.framed
        x: root.printCenter.x - width / 2
        y: root.printCenter.y - height / 2
        opacity: root.printOpacity
        transform: [
            Scale {
                origin.x: flyingPrint.width / 2
                origin.y: flyingPrint.height / 2
                xScale: root.printScale
                yScale: root.printScale
            },
            Rotation {
                origin.x: flyingPrint.width / 2
                origin.y: flyingPrint.height / 2
                angle: root.printRotation
            }
        ]
        // A slight softening late in the flight (radius up to 1.1): rendered through a layer
        // whose texture is reduced by that many points at the print's current size.
        layer.enabled: root.printBlur > 0.05
        layer.smooth: true
        layer.textureSize: Qt.size(Math.max(1, Math.round(width * root.printScale / (1 + root.printBlur))),
                                   Math.max(1, Math.round(height * root.printScale / (1 + root.printBlur))))
    }
}
