// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick

// The first screen until the first camera photo: artwork, logo and the start button, which Space
// or Enter presses too.
Item {
    id: root
    // The start action (handled as onStart by the root view).
    signal start()
    property bool isStarting: false
    // A prompt above the screen takes the keys.
    property bool keysBlocked: false
    width: 393
    height: 852

    function pressStart() {
        if (isStarting) return
        isStarting = true
        start()
    }
    Shortcut {
        sequences: ["Space", "Return", "Enter"]
        enabled: !root.isStarting && !root.keysBlocked
        onActivated: root.pressStart()
    }

    Rectangle { anchors.fill: parent; color: Qt.rgba(8 / 255, 13 / 255, 40 / 255, 1) }

    Image {
        id: background
        x: 0; y: 0
        width: 393; height: 580
        source: "image://assets/onboarding_bg"
        sourceSize: Qt.size(786, 1160)
        fillMode: Image.PreserveAspectCrop
    }
    // Darkening gradient that lets the artwork fall into the navy page.
    Rectangle {
        x: 0; y: 0
        width: 393; height: 600
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(8 / 255, 13 / 255, 40 / 255, 0.0) }
            GradientStop { position: 0.55; color: Qt.rgba(8 / 255, 13 / 255, 40 / 255, 0.15) }
            GradientStop { position: 0.97; color: Qt.rgba(8 / 255, 13 / 255, 40 / 255, 1.0) }
        }
    }
    Image {
        id: logo
        width: 232; height: 81
        x: (393 - width) / 2
        y: 560
        source: "image://assets/logo"
        sourceSize: Qt.size(464, 162)
        fillMode: Image.PreserveAspectFit
    }
    MorphingStartButton {
        id: button
        progress: 0
        x: 196.5 - width / 2
        y: 731.5 - height / 2
        visible: !root.isStarting
        PressArea {
            objectName: "startArea"
            anchors.fill: parent
            ringRadius: 30
            onActivated: root.pressStart()
        }
    }
}
