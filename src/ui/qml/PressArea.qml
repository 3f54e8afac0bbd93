import QtQuick

// A press area that the keyboard reaches too: Tab moves the focus onto it (a ring around the
// control shows where it is), Space or Enter presses it, as a click does. While it has the focus it
// keeps Space and Enter from the window's shortcuts (the shutter, Start).
MouseArea {
    id: area
    // Corner radius of the focus ring, to follow the control's shape.
    property real ringRadius: 8
    signal activated()

    activeFocusOnTab: enabled && visible
    onClicked: area.activated()

    function isPressKey(key) { return key === Qt.Key_Space || key === Qt.Key_Return || key === Qt.Key_Enter }
    Keys.onShortcutOverride: (event) => { if (area.isPressKey(event.key)) event.accepted = true }
    Keys.onPressed: (event) => {
        if (!area.isPressKey(event.key) || event.isAutoRepeat) return
        event.accepted = true
        area.activated()
    }

    FocusRing { radius: area.ringRadius; visible: area.activeFocus }
}
