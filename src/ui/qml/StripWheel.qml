// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick

// Lets the ordinary mouse wheel scroll a horizontal strip: a vertical turn moves it sideways (one
// notch, 72 points), a sideways one too; touchpads scroll by their pixel deltas. Ctrl+wheel and
// Shift+wheel are left to the controls under the pointer. Declared inside the strip's Flickable.
WheelHandler {
    id: handler
    required property Flickable flickable
    readonly property real notchDistance: 72
    target: null
    acceptedModifiers: Qt.NoModifier
    onWheel: (event) => {
        const f = handler.flickable
        const maximum = Math.max(0, f.contentWidth - f.width)
        if (maximum <= 0) return
        const pixels = Math.abs(event.pixelDelta.y) >= Math.abs(event.pixelDelta.x) ? event.pixelDelta.y : event.pixelDelta.x
        const angle = Math.abs(event.angleDelta.y) >= Math.abs(event.angleDelta.x) ? event.angleDelta.y : event.angleDelta.x
        const distance = pixels !== 0 ? pixels : angle / 120 * handler.notchDistance
        f.contentX = Math.max(0, Math.min(maximum, f.contentX - distance))
    }
}
