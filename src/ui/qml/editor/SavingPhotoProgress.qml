// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo
import QtQuick.Shapes

// The saving trace: a line of width 4 around the paper, clockwise from the top-left corner,
// drawn from 0 to `progress` of its length.
Item {
    id: trace
    property real progress: 0
    width: 337; height: 499

    readonly property var corners: [Qt.point(0, 0), Qt.point(width, 0), Qt.point(width, height),
                                    Qt.point(0, height), Qt.point(0, 0)]
    function points(p) {
        const total = 2 * (width + height)
        let remaining = Math.max(0, Math.min(1, p)) * total
        const out = [corners[0]]
        for (let i = 1; i < corners.length && remaining > 0; ++i) {
            const a = corners[i - 1], b = corners[i]
            const length = Math.abs(b.x - a.x) + Math.abs(b.y - a.y)
            const t = Math.min(1, remaining / length)
            out.push(Qt.point(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t))
            remaining -= length
        }
        return out
    }

    Shape {
        anchors.fill: parent
        visible: trace.progress > 0
        ShapePath {
            strokeColor: "white"
            strokeWidth: 4
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathPolyline { path: trace.points(trace.progress) }
        }
    }
}
