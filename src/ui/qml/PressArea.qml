// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick

// A press area that the keyboard reaches too: Tab moves the focus onto it (a ring around the
// control shows where it is, and a strip that holds it scrolls to show it whole), Space or Enter
// presses it, as a click does. While it has the focus it keeps Space and Enter from the window's
// shortcuts (the shutter, Start).
MouseArea {
    id: area
    // Corner radius of the focus ring, to follow the control's shape.
    property real ringRadius: 8
    // The ring inside the control's edge, for controls that fill a clipped strip's height.
    property bool ringInside: false
    signal activated()

    activeFocusOnTab: enabled && visible
    onClicked: area.activated()
    onActiveFocusChanged: if (activeFocus) area.scrollIntoView()

    // Scrolls the nearest Flickable that holds the control just far enough to show it and its ring.
    function scrollIntoView() {
        let strip = area.parent
        while (strip && !(strip instanceof Flickable)) strip = strip.parent
        if (!strip) return
        const margin = 6
        const at = area.mapToItem(strip.contentItem, 0, 0)
        const reach = (position, size, view, content, extent) => {
            if (position - margin < view) view = position - margin
            else if (position + size + margin > view + extent) view = position + size + margin - extent
            return Math.max(0, Math.min(view, content - extent))
        }
        if (strip.contentWidth > strip.width) strip.contentX = reach(at.x, area.width, strip.contentX, strip.contentWidth, strip.width)
        if (strip.contentHeight > strip.height) strip.contentY = reach(at.y, area.height, strip.contentY, strip.contentHeight, strip.height)
    }

    function isPressKey(key) { return key === Qt.Key_Space || key === Qt.Key_Return || key === Qt.Key_Enter }
    Keys.onShortcutOverride: (event) => { if (area.isPressKey(event.key)) event.accepted = true }
    Keys.onPressed: (event) => {
        if (!area.isPressKey(event.key) || event.isAutoRepeat) return
        event.accepted = true
        area.activated()
    }

    FocusRing { radius: Math.max(0, area.ringRadius - (area.ringInside ? 4 : 0)); inside: area.ringInside; visible: area.activeFocus }
}
