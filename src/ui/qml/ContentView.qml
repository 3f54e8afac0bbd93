// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo
import Tessivo.Types

// The root view: one screen per stage, with the launch morph, save absorb, screen flash and
// update prompt layered above it, the retake prompt, the toasts and the address sheet; Escape
// closes the topmost of them (or what the screen has open).
DesignCanvas {
    id: root
    required property TessivoStore store
    // ---- Camera: the one camera controller of the app ----
    required property CameraController camera

    property real saveAbsorbProgress: 0
    property bool launchButtonMorphVisible: false
    property real launchButtonMorphProgress: 0
    property bool defersLaunchCameraStart: false
    property bool showRetakeConfirmation: false
    // The kept edit of the last run (DraftKeeper), or null when the app keeps none.
    property QtObject draft: null
    // The history screen asked for the file picker: the camera screen opens it when it appears.
    property bool opensPhotoPickerOnCamera: false
    // Something above the screens takes the keys (a prompt or a sheet).
    readonly property bool promptShown: showRetakeConfirmation || addressSheet.shown || updatePrompt.presented
                                        || draftPrompt.active || draftChoicePrompt.active || setAsideDrafts.active
                                        || subjectModelOffer.sheetShown
    // The list of edits put aside is open (over a draft prompt).
    property bool showSetAsideDrafts: false

    // Starts the camera at the end of the launch transition.
    signal startCameraRequested()

    // ---- Where things lie in the design space ----
    // A wide window splits the camera, developing and editor screens: the photo (live picture or
    // print) fills the stage area at the left, the screen's 393 × 852 column holds the controls at
    // the right. The other screens stay a column in the middle. A phone window is the column alone.
    readonly property bool splitsStage: wide && (store.stage === T.AppStage.camera || store.stage === T.AppStage.developing
                                                 || store.stage === T.AppStage.editor)
    // The saved photos and the settings take the whole of a wide window (more photos to a row, the
    // settings' backdrop to the edges); the launch screen stays a column.
    readonly property bool fillsSpace: wide && (store.stage === T.AppStage.history || store.stage === T.AppStage.settings)
    readonly property real wideMargin: 24
    readonly property point columnOrigin: Qt.point(!wide ? 0 : splitsStage ? spaceWidth - designWidth - wideMargin : (spaceWidth - designWidth) / 2,
                                                   wide ? (spaceHeight - designHeight) / 2 : 0)
    // The camera's controls sit in the middle of the column when wide (they are at its foot in a phone).
    readonly property real wideCameraControlsLift: -250
    readonly property real cameraControlsLift: splitsStage ? wideCameraControlsLift : 0
    // Toasts: over the photo's upper part when the screen is split, else near the column's top.
    readonly property real toastCentreX: splitsStage ? photoStage.x + photoStage.width / 2 : spaceWidth / 2
    readonly property real toastCentreY: splitsStage ? photoStage.y + 96 : columnOrigin.y + 118

    // ---- Camera: capture rules that outlive the camera screen, and the root view's hand-over
    // (filter to the service, captured photo to the store, failures, app state) ----
    onStartCameraRequested: camera.start()
    CaptureSequence { id: captureSequence; store: root.store; camera: root.camera }
    CameraHandOver { id: cameraHandOver; store: root.store; camera: root.camera }
    Component.onCompleted: cameraHandOver.rootAppeared()
    // ---- end camera ----

    function imageUrl(field, image) {
        const key = ImageKeys.key(image)
        return key.length > 0 ? "image://store/" + field + "/" + key : ""
    }

    // Launch → camera with the start button turning into the capture circle.
    function startFromLaunch() {
        if (store.stage !== T.AppStage.launch || launchButtonMorphVisible) return
        defersLaunchCameraStart = true
        launchButtonMorphProgress = 0
        launchButtonMorphVisible = true
        store.clearCaptureProcessing()
        store.setStage(T.AppStage.camera)
        morphDelay.restart()
        cameraStartDelay.restart()
        morphEnd.restart()
    }
    Timer { id: morphDelay; interval: 35; onTriggered: morphAnimation.restart() }
    NumberAnimation {
        id: morphAnimation
        target: root; property: "launchButtonMorphProgress"
        from: 0; to: 1; duration: 460
        easing.type: Easing.BezierSpline
        easing.bezierCurve: [0.16, 0.84, 0.22, 1.0, 1, 1]
    }
    Timer {
        id: cameraStartDelay; interval: 55
        onTriggered: { root.defersLaunchCameraStart = false; root.startCameraRequested() }
    }
    Timer {
        id: morphEnd; objectName: "launchMorphEnd"; interval: 580
        onTriggered: {
            root.launchButtonMorphVisible = false
            root.launchButtonMorphProgress = 0
            root.defersLaunchCameraStart = false
        }
    }

    // Save absorb phase: progress 0 → 1 over 0.46 s, the phase ends 0.48 s after it began.
    Connections {
        target: root.store
        function onIsSaveShrinkingChanged() {
            if (root.store.isSaveShrinking) {
                root.saveAbsorbProgress = 0
                absorbAnimation.restart()
                absorbEnd.restart()
            } else {
                absorbAnimation.stop()
                root.saveAbsorbProgress = 0
            }
        }
    }
    NumberAnimation {
        id: absorbAnimation
        target: root; property: "saveAbsorbProgress"
        from: 0; to: 1; duration: 460
        easing.type: Easing.BezierSpline
        easing.bezierCurve: [0.18, 0, 0, 1, 1, 1]
    }
    Timer { id: absorbEnd; interval: 480; onTriggered: root.store.finishSaveShrink() }

    // ---- The screen of the stage ----
    // The backdrop of the whole space, the colour of the screen's own, for a wide window.
    Rectangle {
        width: root.spaceWidth; height: root.spaceHeight
        visible: root.wide
        color: Qt.rgba(8 / 255, 13 / 255, 40 / 255, 1)
        gradient: root.store.stage === T.AppStage.editor ? editorBackdrop : null
        Gradient {
            id: editorBackdrop
            GradientStop { position: 0; color: "#1c1c21" }
            GradientStop { position: 0.7; color: "#0e0e10" }
            GradientStop { position: 1; color: "#050505" }
        }
    }
    // Where a wide window shows the photo: left of the column, with a margin all round. fitScale
    // is the scale at which a w × h item fills it.
    Item {
        id: photoStage
        objectName: "stageArea"
        x: root.wideMargin; y: root.wideMargin
        width: Math.max(1, root.columnOrigin.x - 2 * root.wideMargin)
        height: Math.max(1, root.spaceHeight - 2 * root.wideMargin)
        enabled: !root.promptShown
        function fitScale(w, h) { return w > 0 && h > 0 ? Math.min(width / w, height / h) : 1 }
    }
    // Off while a prompt or sheet is over it, so that Tab walks only the prompt's own controls.
    // Developing in a wide window is the phone screen scaled up in the stage area, its camera frame
    // at the area's top, as large as the editor will show the print or as the settled print (156
    // points down) still fits.
    Item {
        id: stageLayer
        readonly property bool developsWide: root.splitsStage && root.store.stage === T.AppStage.developing
        readonly property var developingLayout: developsWide ? EditorCatalog.printLayout(root.store.transitionImage, T.PhotoFrameStyle.none) : null
        readonly property real developingScale: developsWide ? Math.min(photoStage.fitScale(developingLayout.paperWidth, developingLayout.paperHeight),
                                                                        photoStage.height / (144 + developingLayout.paperHeight)) : 1
        width: root.fillsSpace ? root.spaceWidth : 393
        height: root.fillsSpace ? root.spaceHeight : 852
        transformOrigin: Item.TopLeft
        x: developsWide ? photoStage.x + photoStage.width / 2 - 196.5 * developingScale : root.fillsSpace ? 0 : root.columnOrigin.x
        y: developsWide ? photoStage.y - 12 * developingScale : root.fillsSpace ? 0 : root.columnOrigin.y
        scale: developingScale
        enabled: !root.promptShown
        Loader {
            id: screenLoader
            anchors.fill: parent
            sourceComponent: {
                switch (root.store.stage) {
                case T.AppStage.launch: return launchScreen
                case T.AppStage.history: return historyScreen
                case T.AppStage.camera: return cameraScreen
                case T.AppStage.settings: return settingsScreen
                case T.AppStage.developing: return developingScreen
                case T.AppStage.editor: return editorScreen
                }
                return null
            }
        }
    }
    Component { id: launchScreen; LaunchScreen { keysBlocked: root.promptShown; onStart: root.startFromLaunch() } }
    Component {
        id: historyScreen
        HistoryScreen {
            store: root.store
            savedPhotos: savedPhotoFolder
            onOpenPhoto: (file) => photoIntake.openSavedPhoto(file)
            onPickPhoto: {
                root.opensPhotoPickerOnCamera = true
                root.store.resetToCamera()
            }
            onFolderUnopened: (path) => addressSheet.show(path)
        }
    }
    Component {
        id: cameraScreen
        CameraScreen {
            store: root.store
            camera: root.camera
            sequence: captureSequence
            savedPhotos: savedPhotoFolder
            keysBlocked: root.promptShown
            wide: root.splitsStage
            stageArea: photoStage
            controlsLift: root.cameraControlsLift
            defersCameraStart: root.defersLaunchCameraStart
            settled: !root.launchButtonMorphVisible
            opensPhotoPicker: root.opensPhotoPickerOnCamera
            onPhotoPickerOpened: root.opensPhotoPickerOnCamera = false
        }
    }
    Component {
        id: settingsScreen
        SettingsScreen {
            store: root.store
            onAddressUnopened: (address) => addressSheet.show(address)
        }
    }
    Component {
        id: developingScreen
        DevelopingScreen {
            store: root.store
            camera: root.camera
            transitionImageFallbackDelayMs: 550
            captureCompletionTimeoutMs: 4000
            minimumDevelopingDurationMs: 2120
            printDurationMs: 1580
        }
    }
    Component {
        id: editorScreen
        EditorScreen {
            store: root.store
            keysBlocked: root.promptShown
            wide: root.splitsStage
            stageArea: photoStage
            designScale: root.scaleFactor
            windowRect: Qt.rect(-root.columnOrigin.x, -root.columnOrigin.y, root.spaceWidth, root.spaceHeight)
            onRequestRetakeConfirmation: root.showRetakeConfirmation = true
        }
    }

    // ---- Layers above the screen ----
    MorphingStartButton {
        visible: root.launchButtonMorphVisible
        progress: root.launchButtonMorphProgress
        // On the camera screen's shutter.
        x: root.columnOrigin.x + 196.5 - width / 2
        y: root.columnOrigin.y + root.cameraControlsLift + 731.5 - height / 2
        // Taps on the morphing button (a double click on Start) end here.
        MouseArea { anchors.fill: parent; enabled: parent.visible }
    }
    Loader {
        active: ImageKeys.key(root.store.saveAbsorbImage).length > 0
        width: root.spaceWidth; height: root.spaceHeight
        source: "SaveAbsorbOverlay.qml"
        onLoaded: {
            item.image = Qt.binding(function() { return root.imageUrl("saveAbsorbImage", root.store.saveAbsorbImage) })
            item.photo = Qt.binding(function() { return root.store.saveAbsorbImage })
            item.framed = Qt.binding(function() { return root.store.selectedFrameStyle !== T.PhotoFrameStyle.none })
            item.progress = Qt.binding(function() { return root.saveAbsorbProgress })
            // From the editor's print to the camera screen's library tile.
            item.start = root.splitsStage ? Qt.point(photoStage.x + photoStage.width / 2, photoStage.y + photoStage.height / 2)
                                          : Qt.point(196.5, 372.5)
            // As large as the editor showed it.
            const editor = screenLoader.item
            item.startScale = root.splitsStage && editor && editor.printScale !== undefined ? editor.printScale : 1
            item.end = Qt.point(root.columnOrigin.x + 65.5, root.columnOrigin.y + (root.wide ? root.wideCameraControlsLift : 0) + 731)
        }
    }
    Rectangle {
        // Screen flash: covers the whole window, safe areas included.
        parent: root
        anchors.fill: parent
        color: "white"
        opacity: root.store.screenFlashOpacity
        visible: opacity > 0
        z: 10
        // Camera: the flash fades in over 0.06 s (linear) and out over 0.16 s (ease-out).
        Behavior on opacity {
            NumberAnimation {
                duration: root.store.screenFlashOpacity > 0 ? 60 : 160
                easing.type: root.store.screenFlashOpacity > 0 ? Easing.Linear : Easing.OutQuad
            }
        }
    }

    // ---- Remote configuration: one fetch 0.35 s after the root view first appears, and the
    // update prompt above everything else ----
    Timer {
        id: remoteConfigurationDelay
        interval: 350
        running: true
        onTriggered: root.store.requestRemoteConfiguration()
    }
    UpdatePromptOverlayView {
        id: updatePrompt
        parent: root
        anchors.fill: parent
        z: 120
        designScale: root.scaleFactor
        prompt: root.store.updatePromptView
        onDismiss: root.store.dismissUpdatePrompt()
        onOpenUpdate: AppLinks.openUpdatePage(prompt.updateURL)
    }
    // ---- end of remote configuration ----

    // The edit kept from the last run, offered on the first screens until it is answered (a photo
    // that waits for the draft question has its own prompt).
    Loader {
        id: draftPrompt
        z: 100
        width: root.spaceWidth; height: root.spaceHeight
        active: root.draft !== null && root.draft.offered && !photoIntake.hasPendingPhoto
                && (root.store.stage === T.AppStage.launch || root.store.stage === T.AppStage.camera)
        sourceComponent: DraftPrompt {
            setAsideCount: root.draft.setAsideDrafts.length
            onContinueEditing: root.draft.continueDraft()
            onDiscard: root.draft.discardDraft()
            onShowSetAside: root.showSetAsideDrafts = true
        }
    }
    Loader {
        id: draftChoicePrompt
        z: 100
        width: root.spaceWidth; height: root.spaceHeight
        active: photoIntake.asksDraft
        sourceComponent: DraftChoicePrompt {
            photoName: photoIntake.pendingName
            setAsideCount: root.draft ? root.draft.setAsideDrafts.length : 0
            onContinueEditing: photoIntake.continueDraftInstead()
            onOpenPhoto: photoIntake.openPendingPuttingDraftAside()
            onShowSetAside: root.showSetAsideDrafts = true
        }
    }
    Loader {
        id: setAsideDrafts
        z: 105
        width: root.spaceWidth; height: root.spaceHeight
        active: root.showSetAsideDrafts && root.draft !== null && (draftPrompt.active || draftChoicePrompt.active)
        sourceComponent: SetAsideDraftsSheet {
            drafts: root.draft.setAsideDrafts
            onCloseRequested: root.showSetAsideDrafts = false
            onReopen: (name) => {
                root.showSetAsideDrafts = false
                photoIntake.cancelPending()
                root.draft.reopenSetAside(name)
            }
        }
    }

    Toast {
        objectName: "toast"
        maximumWidth: Math.min(root.splitsStage ? photoStage.width : root.spaceWidth, 560) - 32
        x: root.toastCentreX - width / 2
        y: root.toastCentreY - height / 2
        messageKey: root.store.toastMessageKey
        argument: messageKey === "media.open.notOpened" ? photoIntake.notOpenedNames : ""
        shown: root.store.toastVisible
    }

    // ---- Photos from the desktop: dropped on the window, pasted with Ctrl+V, or named by a launch
    // (the app's entry hands those to "photoIntake"). While an edit is open the retake question
    // comes first. ----
    PhotoIntake {
        id: photoIntake
        objectName: "photoIntake"
        store: root.store
        sequence: captureSequence
        draft: root.draft
        busy: root.promptShown
        onConfirmationNeeded: root.showRetakeConfirmation = true
    }
    DropArea {
        parent: root
        anchors.fill: parent
        onEntered: (drag) => { drag.accepted = drag.hasUrls && photoIntake.acceptsDrop(drag.urls) }
        onDropped: (drop) => { if (photoIntake.openDropped(drop.urls)) drop.accept(Qt.CopyAction) }
    }
    Shortcut { sequences: [StandardKey.Paste]; onActivated: photoIntake.pasteFromClipboard() }
    // ---- end of photos from the desktop ----

    // ---- Where a saved photo went: the folder, with a button that opens it ----
    SavedPhotoFolder { id: savedPhotoFolder; store: root.store }
    Connections {
        target: root.store
        function onSaveFinished(saved) { if (saved) savedToastDelay.restart() }
    }
    // Shown once the print has flown into the library tile.
    Timer { id: savedToastDelay; interval: 520; onTriggered: savedToast.show() }
    SavedToast {
        id: savedToast
        x: root.toastCentreX - width / 2
        y: root.toastCentreY - height / 2
        folder: savedPhotoFolder.displayPath
        onOpenFolder: {
            savedToast.hide()
            if (!savedPhotoFolder.openFolder()) addressSheet.show(savedPhotoFolder.displayPath)
        }
    }

    // ---- Prompts ----
    AppPrompt {
        id: retakePrompt
        objectName: "retakePrompt"
        width: root.spaceWidth; height: root.spaceHeight
        z: 100
        shown: root.showRetakeConfirmation
        // Only a camera photo is retaken: a photo handed over (dropped, pasted or named at launch)
        // replaces the edit, and going back from an opened photo leaves it.
        readonly property string kind: photoIntake.hasPendingPhoto ? "replace" : root.store.isPhotoFromCamera ? "retake" : "leave"
        title: kind === "replace" ? qsTrId("editor.alert.replace.title")
             : kind === "retake" ? qsTrId("editor.alert.retake.title") : qsTrId("editor.alert.leave.title")
        message: qsTrId("editor.alert.retake.message")
        confirmText: kind === "replace" ? qsTrId("editor.alert.replace.confirm")
                   : kind === "retake" ? qsTrId("editor.alert.retake.confirm") : qsTrId("editor.alert.leave.confirm")
        destructive: true
        onCancelled: {
            root.showRetakeConfirmation = false
            photoIntake.cancelPending()
        }
        onConfirmed: {
            root.showRetakeConfirmation = false
            if (photoIntake.hasPendingPhoto) photoIntake.confirmPending()
            else root.store.resetToCamera()
        }
    }
    AddressSheet {
        id: addressSheet
        width: root.spaceWidth; height: root.spaceHeight
        z: 110
        onCloseRequested: shown = false
    }

    // The subject model's sheet (from the settings) and its one-time card (in the editor).
    SubjectModelOffer {
        id: subjectModelOffer
        store: root.store
        width: root.spaceWidth; height: root.spaceHeight; z: 90
        cardBlocked: root.promptShown || (screenLoader.item !== null && screenLoader.item.takesEditingKeys === false)
    }

    // ---- Escape: the topmost prompt, sheet or panel closes ----
    function dismissTopmost() {
        if (updatePrompt.presented) {
            if (!updatePrompt.isRequired) root.store.dismissUpdatePrompt()
            return true
        }
        if (addressSheet.shown) { addressSheet.shown = false; return true }
        if (setAsideDrafts.active) { root.showSetAsideDrafts = false; return true }
        if (showRetakeConfirmation) { showRetakeConfirmation = false; photoIntake.cancelPending(); return true }
        if (subjectModelOffer.dismissTopmost()) return true
        if (savedToast.shown) { savedToast.hide(); return true }
        const screen = screenLoader.item
        return screen && screen.dismissTopmost ? screen.dismissTopmost() : false
    }
    Shortcut {
        sequence: "Escape"
        onActivated: root.dismissTopmost()
    }
}
