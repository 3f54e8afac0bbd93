// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo
import QtQuick.Dialogs
import Tessivo.Types

// The camera stage: the live picture, the zoom badge, settings, flash, camera switch, library tile,
// shutter and filter button, and the filter tray over them. The capture rules live in the
// root view's capture sequence, so a flash or watchdog started here finishes after the screen.
// The library tile opens the saved photos when there are any (the file picker is one button
// further), else the file picker. Space or Enter presses the shutter; Escape closes the tray.
// In a wide window the live picture fills the root view's stage area and the controls move up by
// `controlsLift` to the middle of the column.
Item {
    id: screen
    required property TessivoStore store
    required property CameraController camera
    required property CaptureSequence sequence
    required property SavedPhotoFolder savedPhotos
    property bool defersCameraStart: false
    // False while the screen is still arriving (the start button morphing into the shutter): a tap
    // meant for the button it replaces must not reach the controls under it.
    property bool settled: true
    // A prompt above the screen takes the keys.
    property bool keysBlocked: false
    // Open the file picker as soon as the screen appears (asked for from the saved photos).
    property bool opensPhotoPicker: false
    signal photoPickerOpened()
    property bool wide: false
    property Item stageArea: null
    property real controlsLift: 0
    property real savedPreviewScale: 1
    property real savedPreviewOpacity: 1
    readonly property bool controlsEnabled: settled && !store.isCaptureProcessing && !sequence.isPreparingScreenFlash && !sequence.isImporting
    width: 393
    height: 852

    Component.onCompleted: {
        sequence.screenAppeared(defersCameraStart)
        animateSavedPreview()
        if (opensPhotoPicker) Qt.callLater(openPhotoPicker)
    }
    function openLibrary() {
        if (savedPhotos.count > 0) store.setStage(T.AppStage.history)
        else openPhotoPicker()
    }
    function dismissTopmost() {
        if (!store.showFilterTray) return false
        store.setShowFilterTray(false)
        return true
    }
    Shortcut {
        sequences: ["Space", "Return", "Enter"]
        enabled: !screen.keysBlocked && screen.controlsEnabled && !screen.store.showFilterTray && shutter.enabled
        onActivated: shutter.pressed()
    }
    onDefersCameraStartChanged: if (!defersCameraStart) camera.start()
    Connections {
        target: screen.store
        function onShouldAnimateSavedPreviewChanged() { screen.animateSavedPreview() }
    }

    function animateSavedPreview() {
        if (!store.shouldAnimateSavedPreview || store.savedPhotoCount === 0) return
        savedPreviewScale = 0.92
        savedPreviewOpacity = 1
        savedAnimation.restart()
    }
    SequentialAnimation {
        id: savedAnimation
        PauseAnimation { duration: 1 }
        NumberAnimation { target: screen; property: "savedPreviewScale"; to: 1.06; duration: 150; easing.type: Easing.OutBack }
        NumberAnimation { target: screen; property: "savedPreviewScale"; to: 1.0; duration: 200; easing.type: Easing.OutCubic }
        PauseAnimation { duration: 30 }
        ScriptAction { script: screen.store.setShouldAnimateSavedPreview(false) }
    }

    FilterThumbnails {
        id: thumbnails
        camera: screen.camera
        active: screen.store.showFilterTray
    }

    Rectangle { anchors.fill: parent; color: Qt.rgba(8 / 255, 13 / 255, 40 / 255, 1) }

    CameraViewport {
        id: viewport
        objectName: "cameraViewport"
        store: screen.store
        camera: screen.camera
        // Wide: the print's shape (the live area's before the first picture) as large as the stage area allows.
        readonly property bool inStage: screen.wide && screen.stageArea !== null
        readonly property real wideAspect: hasSnapshot ? pictureAspect : 307 / 478
        parent: inStage ? screen.stageArea : screen
        width: inStage ? Math.min(parent.width, parent.height * wideAspect) : 307
        height: inStage ? width / wideAspect : 478
        x: (inStage ? parent.width / 2 : 196.5) - width / 2
        y: (inStage ? parent.height / 2 : 290) - height / 2
        onOpenLibrary: screen.openPhotoPicker()
    }

    // The zoom badge, 18 points above the bottom of the live area.
    ZoomBadge {
        id: zoomBadge
        factor: screen.camera.zoomFactor
        parent: viewport.parent
        x: viewport.x + viewport.width / 2 + 3 - width / 2
        y: viewport.y + viewport.height - 18 - height / 2
        readonly property bool usable: screen.camera.isReady && !screen.camera.isSwitchingCamera && !screen.camera.isFrontCamera
        opacity: usable ? 1 : 0.6
        PressArea {
            objectName: "zoomBadgeArea"
            anchors.fill: parent
            enabled: zoomBadge.usable
            ringRadius: 17.5
            onActivated: screen.camera.setZoom(screen.camera.zoomFactor < 0.75 ? 1.0 : 0.5)
        }
    }

    // ---- The control group: off while a capture, a screen flash or an import is running ----
    Item {
        id: controls
        width: parent.width; height: parent.height
        y: screen.controlsLift
        enabled: screen.controlsEnabled

        Image {
            id: settingsButton
            objectName: "settingsButton"
            width: 38; height: 38
            x: 49 - 19; y: 604 - 19
            source: "image://assets/ic_settings"
            sourceSize: Qt.size(76, 76)
            PressArea { anchors.fill: parent; ringRadius: 19; onActivated: screen.store.openSettings() }
        }
        // Only where a capture can flash: desktop cameras have no flash (the front camera's is the screen).
        Image {
            id: flashButton
            objectName: "flashButton"
            visible: screen.camera.canFlash
            width: 38; height: 38
            x: 119 - 19; y: 604 - 19
            source: screen.store.flashMode === T.FlashMode.on ? "image://assets/ic_flash_on"
                  : screen.store.flashMode === T.FlashMode.off ? "image://assets/ic_flash_off" : "image://assets/ic_flash_auto"
            sourceSize: Qt.size(76, 76)
            PressArea {
                anchors.fill: parent
                ringRadius: 19
                onActivated: {
                    const mode = screen.store.flashMode
                    screen.store.setFlashMode(mode === T.FlashMode.automatic ? T.FlashMode.on
                                              : mode === T.FlashMode.on ? T.FlashMode.off : T.FlashMode.automatic)
                }
            }
        }
        CameraSwitchControl {
            camera: screen.camera
            x: 322 - 41; y: 604 - 19
        }
        PhotoMiniTile {
            id: libraryTile
            objectName: "libraryTile"
            image: screen.sequence.latestSavedPhoto
            savedFile: screen.savedPhotos.newestPhoto
            x: 65.5 - 26.5; y: 731 - 32
            scale: screen.store.shouldAnimateSavedPreview ? screen.savedPreviewScale : 1
            opacity: screen.store.shouldAnimateSavedPreview ? screen.savedPreviewOpacity : 1
            PressArea { objectName: "libraryTileArea"; anchors.fill: parent; ringRadius: 8; onActivated: screen.openLibrary() }
        }
        CaptureButton {
            id: shutter
            objectName: "shutter"
            x: 196.5 - 41.5; y: 731.5 - 41.5
            onPressed: screen.sequence.capturePressed()
        }
        Image {
            id: filterButton
            objectName: "filterButton"
            width: 53; height: 64
            x: 323 - 26.5; y: 732 - 32
            source: "image://assets/ic_lvjing"
            sourceSize: Qt.size(106, 128)
            PressArea { anchors.fill: parent; ringRadius: 8; onActivated: screen.store.setShowFilterTray(!screen.store.showFilterTray) }
        }
    }

    // ---- The filter tray and the invisible catcher that closes it ----
    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.001)
        visible: opacity > 0
        opacity: screen.store.showFilterTray ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
        MouseArea { anchors.fill: parent; enabled: screen.store.showFilterTray; onClicked: screen.store.setShowFilterTray(false) }
    }
    FilterTray {
        id: tray
        store: screen.store
        thumbnails: thumbnails
        x: 0
        y: (screen.store.showFilterTray ? 743 - 109 : 852) + screen.controlsLift + dragOffsetY
        opacity: screen.store.showFilterTray ? 1 : 0
        visible: opacity > 0
        Behavior on y { enabled: !tray.dragging; NumberAnimation { duration: Motion.springDuration(0.35, 0.88); easing.type: Easing.OutCubic } }
        Behavior on opacity { NumberAnimation { duration: 200 } }
        readonly property bool dragging: dragOffsetY > 0
        onCloseRequested: screen.store.setShowFilterTray(false)
    }

    // The library tile's file dialog; one that cannot load answers like a photo that cannot be read,
    // and the camera keeps running.
    function openPhotoPicker() {
        if (!PhotoPickerSupport.canOpenFileDialog()) {
            screen.store.showToast("media.import.failed")
            return
        }
        photoPickerOpened()
        photoPicker.currentFolder = PhotoPickerSupport.startFolder(screen.store)
        photoPicker.open()
    }
    FileDialog {
        id: photoPicker
        objectName: "photoPicker"
        title: qsTrId("media.picker.title")
        nameFilters: ["Images (*.jpg *.jpeg *.png *.heic *.heif *.webp *.bmp *.gif *.tif *.tiff)"]
        // The filter's name alone: its patterns do not fit the dialog's filter box.
        options: FileDialog.HideNameFilterDetails
        onAccepted: {
            PhotoPickerSupport.rememberPickedFile(screen.store, selectedFile)
            screen.sequence.importPhoto(selectedFile)
        }
    }
}
