// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo
import Tessivo.Types

// A number that moves to its target along a spring given by response and damping fraction, the
// way the screens' spring animations move (a linear clock mapped through Motion.springValue).
Item {
    id: spring
    property real response: 0.32
    property real dampingFraction: 0.9
    property real value: 0
    readonly property bool running: clockAnimation.running
    signal settled()

    property real fromValue: 0
    property real toValue: 0
    property real clock: 0

    function animateTo(target) {
        fromValue = value
        toValue = target
        clockAnimation.restart()
    }
    function jumpTo(target) {
        clockAnimation.stop()
        value = target
    }

    visible: false
    onClockChanged: {
        if (clockAnimation.running)
            value = fromValue + (toValue - fromValue) * Motion.springValue(response, dampingFraction, clock)
    }
    NumberAnimation {
        id: clockAnimation
        target: spring
        property: "clock"
        from: 0
        to: Motion.springDuration(spring.response, spring.dampingFraction) / 1000
        duration: Motion.springDuration(spring.response, spring.dampingFraction)
        onFinished: {
            spring.value = spring.toValue
            spring.settled()
        }
    }
}
