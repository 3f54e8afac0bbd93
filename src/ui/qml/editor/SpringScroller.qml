// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo
import Tessivo.Types

// Scrolls a Flickable horizontally with a spring given by response (seconds) and damping
// fraction: a linear clock runs for the spring's settle time and is mapped through the spring.
QtObject {
    id: scroller
    property Flickable flickable
    property real response: 0.3
    property real damping: 0.86
    property real clock: 0
    property real fromX: 0
    property real toX: 0
    readonly property bool running: animation.running

    function clampedX(x) {
        const maxX = Math.max(0, flickable.contentWidth - flickable.width)
        return Math.max(0, Math.min(maxX, x))
    }
    // Brings the content position `centre` to the middle of the view.
    function centreOn(centre, animated) {
        if (!flickable) return
        const target = clampedX(centre - flickable.width / 2)
        if (!animated) {
            animation.stop()
            flickable.contentX = target
            return
        }
        fromX = flickable.contentX
        toX = target
        animation.restart()
    }
    onClockChanged: {
        if (animation.running && flickable)
            flickable.contentX = fromX + (toX - fromX) * Motion.springValue(response, damping, clock)
    }
    property NumberAnimation animation: NumberAnimation {
        target: scroller; property: "clock"
        from: 0; to: scroller.animation.duration / 1000
        duration: Motion.springDuration(scroller.response, scroller.damping)
        onStopped: if (scroller.flickable) scroller.flickable.contentX = scroller.toX
    }
}
