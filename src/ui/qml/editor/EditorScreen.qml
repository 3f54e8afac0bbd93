// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo
import Tessivo.Types

// The editor stage: the photo paper, the top bar, the tool panel with its tabs, the history and
// compare controls, the saving trace, the caption keyboard overlay and the Nubra help screen.
// Holds presentation state only; every edit is a store operation. Keys: Ctrl+Z undoes,
// Ctrl+Shift+Z and Ctrl+Y redo, Ctrl+S saves, Delete and Backspace remove the selected sticker or
// regions or hide the selected caption; Escape closes the caption overlay, the colour sheet or
// the Nubra help. In a wide window the print, scaled to fill the root view's stage area, lies there
// with its history and compare controls, and the top bar and the tool panel stay in the column.
Item {
    id: screen
    objectName: "editorScreen"
    required property TessivoStore store
    // Asks the root view to confirm leaving the editor.
    signal requestRetakeConfirmation()
    // A prompt above the screen takes the keys.
    property bool keysBlocked: false
    property bool wide: false
    property Item stageArea: null
    // Window pixels per design point (the root view's scale).
    property real designScale: 1
    // The whole window in the screen's coordinates (the screen itself in a phone window): the Nubra
    // help and the caption's dimming cover all of it.
    property rect windowRect: Qt.rect(0, 0, 393, 852)
    width: 393; height: 852

    property real saveProgress: 0
    property bool isTextEditorPresented: false
    property string textDraft: ""
    property bool isTextFocused: false
    property bool showNubraHelp: false
    // The print's centre and scale in printArea (the screen itself in a phone window).
    readonly property bool printsInStage: wide && stageArea !== null
    readonly property point photoCenter: printsInStage ? Qt.point(printArea.width / 2, printArea.height / 2) : Qt.point(196.5, 372.5)
    readonly property real printScale: printsInStage ? stageArea.fitScale(paperFrame.width, paperFrame.height) : 1
    // The print's rectangle as drawn, in printArea.
    readonly property rect printRect: Qt.rect(photoCenter.x - paperFrame.width * printScale / 2, photoCenter.y - paperFrame.height * printScale / 2,
                                              paperFrame.width * printScale, paperFrame.height * printScale)
    // The whole photo's longest side in device pixels as the print shows it: the preview is made at
    // least that large, so that the print stays sharp at any window size.
    readonly property int previewDisplaySide: {
        const canvas = paperFrame.photoItem.canvasSize
        return Math.ceil(Math.max(canvas.width, canvas.height) * printScale * designScale * Screen.devicePixelRatio)
    }
    onPreviewDisplaySideChanged: store.setPreviewDisplaySide(previewDisplaySide)
    readonly property bool isSaveRunning: store.isSavingImage || store.isSaveShrinking
    readonly property alias panelItem: panelLoader.item
    readonly property alias paper: paperFrame

    // Live gesture values shared by the panels and the canvas.
    StrokeWidthInteraction { id: widthInteraction }
    NubraTextScaleInteraction { id: scaleInteraction }
    NubraTextColorInteraction { id: colorInteraction }
    readonly property alias strokeWidthInteraction: widthInteraction
    readonly property alias nubraTextScaleInteraction: scaleInteraction
    readonly property alias nubraTextColorInteraction: colorInteraction

    // The title names the tool; the shapes keep colour ranges.
    function titleKey(tool) {
        switch (tool) {
        case T.EditorTool.entity: return "editor.tool.entity"
        case T.EditorTool.nubra: return "editor.tool.nubra"
        case T.EditorTool.text: return "editor.tool.text"
        case T.EditorTool.stroke: return "editor.tool.stroke"
        case T.EditorTool.sticker: return "editor.tool.sticker"
        case T.EditorTool.frame: return "editor.tool.frame"
        case T.EditorTool.adjust: return "editor.tool.adjust"
        }
        return "editor.tool.colourRange"
    }

    // ---- Caption editing ----
    function startEditing() {
        textDraft = store.captionText
        // A caption that never had text takes the first font offered for the language; a font
        // the user chose is kept.
        store.applyOfferedCaptionFontIfFresh()
        store.beginCaptionEditing()
        isTextEditorPresented = true
    }
    // Runs once per editing session: the overlay's commit and the loss of focus that follows it
    // (or precedes it) end the same session.
    function endEditing() {
        if (!isTextEditorPresented) return
        isTextEditorPresented = false
        isTextFocused = false
        store.commitCaptionText(textDraft)
        store.endCaptionTextEditing()
    }
    onIsTextFocusedChanged: if (!isTextFocused && isTextEditorPresented) endEditing()

    // ---- Nubra help ----
    function openNubraHelp() { showNubraHelp = true }
    function closeNubraHelp() { showNubraHelp = false }

    // ---- Saving trace: 0 → 1 over 1.8 s whenever a save starts ----
    function startSavingTrace() {
        traceAnimation.stop()
        saveProgress = 0
        traceAnimation.start()
    }
    NumberAnimation {
        id: traceAnimation
        objectName: "savingTraceAnimation"
        target: screen; property: "saveProgress"
        from: 0; to: 1; duration: 1800
        easing.type: Easing.Linear
    }

    // ---- Outline width subject commit ----
    // The live outline has drawn the final width: store it, then keep the base image until a
    // preview with the committed outline arrives.
    function performSubjectWidthCommit() {
        const pendingWidth = widthInteraction.takePendingSubjectWidth()
        if (pendingWidth === undefined) return
        const generation = store.editorPreviewGeneration
        store.finishStrokeWidthEditing(pendingWidth)
        if (widthInteraction.regionIDs.length > 0) widthInteraction.reset()
        else widthInteraction.awaitPreviewAfter(generation)
    }
    Connections {
        target: widthInteraction
        function onIsSubjectWidthCommitReadyChanged() {
            if (widthInteraction.isSubjectWidthCommitReady) screen.performSubjectWidthCommit()
        }
    }
    Connections {
        target: screen.store
        function onIsSavingImageChanged() {
            if (screen.store.isSavingImage) {
                screen.startSavingTrace()
            } else {
                traceAnimation.stop()
                screen.saveProgress = 0
            }
        }
        function onEditorPreviewGenerationChanged() {
            if (widthInteraction.isPreviewAwaitedBy(screen.store.editorPreviewGeneration)) {
                widthInteraction.reset()
                screen.store.cancelStrokePreviewBase()
            }
        }
    }

    // ---- Backdrop ----
    Rectangle {
        // A wide window's backdrop is the root view's.
        visible: !screen.wide
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: "#1c1c21" }
            GradientStop { position: 0.7; color: "#0e0e10" }
            GradientStop { position: 1; color: "#050505" }
        }
    }

    // ---- The paper ----
    // Under the Nubra help the screen is off, so that Tab walks only the help.
    readonly property bool coveredByHelp: showNubraHelp
    Item {
        id: printArea
        objectName: "printArea"
        parent: screen.printsInStage ? screen.stageArea : screen
        width: parent.width; height: parent.height
    }
    EditablePhotoFrame {
        id: paperFrame
        objectName: "editorPaper"
        parent: printArea
        enabled: !screen.coveredByHelp
        x: screen.photoCenter.x - width / 2
        y: screen.photoCenter.y - height / 2
        scale: screen.printScale
        opacity: screen.store.isSaveShrinking ? 0 : 1
        store: screen.store
        strokeWidthInteraction: widthInteraction
        nubraTextScaleInteraction: scaleInteraction
        nubraTextColorInteraction: colorInteraction
    }
    EditorHistoryControls {
        objectName: "historyControls"
        visible: !screen.isSaveRunning
        enabled: !screen.coveredByHelp
        // Over the print (the order in printArea is not the order of the parent bindings).
        parent: printArea
        z: 1
        x: screen.printRect.x + screen.printRect.width - 42 - width / 2
        y: screen.printRect.y + screen.printRect.height - 34 - height / 2
        canUndo: screen.store.canUndo
        canRedo: screen.store.canRedo
        onUndo: screen.store.undo()
        onRedo: screen.store.redo()
    }
    OriginalImageControl {
        objectName: "compareButton"
        visible: !screen.isSaveRunning
        enabled: !screen.coveredByHelp
        parent: printArea
        z: 1
        x: screen.printRect.x + 27 - width / 2
        y: screen.printRect.y + screen.printRect.height - 34 - height / 2
        isShowingOriginal: screen.store.showOriginalImage
        onToggle: screen.store.toggleShowOriginalImage()
    }

    // ---- Saving trace ----
    SavingPhotoProgress {
        objectName: "savingTrace"
        visible: screen.store.isSavingImage
        parent: printArea
        z: 2
        width: paperFrame.width; height: paperFrame.height
        x: screen.photoCenter.x - width / 2
        y: screen.photoCenter.y - height / 2
        scale: screen.printScale
        progress: screen.saveProgress
    }

    // ---- Top bar ----
    Item {
        id: topBar
        visible: !screen.isSaveRunning
        enabled: !screen.coveredByHelp
        anchors.fill: parent
        RoundIconButton {
            objectName: "backButton"
            x: 49 - width / 2; y: 81 - height / 2
            symbol: "chevron.left"
            symbolSize: 19
            accessibleName: "back"
            onClicked: screen.requestRetakeConfirmation()
        }
        Text {
            objectName: "toolTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 80 - height / 2
            text: qsTrId(screen.titleKey(screen.store.editorTool))
            color: "white"
            font.pixelSize: 17
            font.weight: Font.DemiBold
        }
        Item {
            objectName: "saveButton"
            x: 344 - width / 2; y: 81 - height / 2
            width: 42; height: 42
            Accessible.role: Accessible.Button
            Accessible.name: "save"
            Rectangle {
                anchors.fill: parent; radius: 21
                color: Qt.rgba(109 / 255, 128 / 255, 1, 0.9)
                scale: saveArea.pressed ? 0.92 : 1
            }
            SaveToAlbumIcon { anchors.centerIn: parent }
            PressArea { id: saveArea; anchors.fill: parent; ringRadius: 24; onActivated: screen.store.saveEditedImage() }
        }
    }

    // ---- Tool panel ----
    Item {
        id: panel
        objectName: "toolPanel"
        visible: !screen.isSaveRunning
        enabled: !screen.coveredByHelp
        // At the column's foot in a wide window too: the panels' sheets (colours, caption bar) rise from there.
        x: 0; y: 724 - height / 2
        width: 393; height: 214
        Loader {
            id: panelLoader
            // Above the tabs: a panel's sheet (the colour grid) covers them.
            z: 1
            width: 393; height: 167
            sourceComponent: {
                switch (screen.store.editorTool) {
                case T.EditorTool.shape:
                case T.EditorTool.entity: return entityPanel
                case T.EditorTool.nubra: return nubraPanel
                case T.EditorTool.text: return textPanel
                case T.EditorTool.stroke: return strokePanel
                case T.EditorTool.sticker: return stickerPanel
                case T.EditorTool.frame: return framePanel
                case T.EditorTool.adjust: return adjustPanel
                }
                return null
            }
        }
        ToolTabs {
            objectName: "toolTabs"
            x: (393 - width) / 2
            y: 190 - height / 2
            tools: screen.store.offeredEditorTools
            selectedTool: screen.store.editorTool
            onSelect: (tool) => screen.store.selectTool(tool)
        }
    }
    Component { id: entityPanel; EntityToolPanel { store: screen.store } }
    Component { id: nubraPanel; NubraToolPanel { store: screen.store; onShowHelp: screen.openNubraHelp() } }
    Component {
        id: textPanel
        TextToolPanel {
            store: screen.store
            nubraTextScaleInteraction: scaleInteraction
            nubraTextColorInteraction: colorInteraction
            onStartEditing: screen.startEditing()
        }
    }
    Component { id: strokePanel; StrokeToolPanel { store: screen.store; strokeWidthInteraction: widthInteraction } }
    Component { id: stickerPanel; StickerToolPanel { store: screen.store } }
    Component { id: framePanel; FrameToolPanel { store: screen.store } }
    Component { id: adjustPanel; AdjustToolPanel { store: screen.store } }

    // ---- Overlays ----
    Loader {
        id: keyboardOverlay
        objectName: "captionOverlay"
        z: 12
        width: 393; height: 852
        active: screen.isTextEditorPresented && screen.store.editorTool === T.EditorTool.text
        sourceComponent: NubraKeyboardTextOverlay {
            store: screen.store
            dimRect: screen.windowRect
            text: screen.textDraft
            onTextEdited: (text) => screen.textDraft = text
            onFocusedChanged: screen.isTextFocused = focused
            onCommit: screen.endEditing()
        }
    }
    Loader {
        id: helpLoader
        objectName: "nubraHelp"
        z: 40
        x: screen.windowRect.x; y: screen.windowRect.y
        width: screen.windowRect.width; height: screen.windowRect.height
        active: screen.showNubraHelp || helpFade.running
        opacity: screen.showNubraHelp ? 1 : 0
        Behavior on opacity { NumberAnimation { id: helpFade; duration: 200; easing.type: Easing.InOutQuad } }
        sourceComponent: NubraHelpScreen {
            preferredLanguages: screen.store.preferredLanguages
            onDismiss: screen.closeNubraHelp()
        }
    }

    // ---- Keys ----
    readonly property bool takesEditingKeys: !keysBlocked && !isSaveRunning && !isTextEditorPresented && !showNubraHelp
    Shortcut {
        sequence: "Ctrl+Z"
        enabled: screen.takesEditingKeys
        onActivated: screen.store.undo()
    }
    Shortcut {
        sequences: ["Ctrl+Shift+Z", "Ctrl+Y"]
        enabled: screen.takesEditingKeys
        onActivated: screen.store.redo()
    }
    Shortcut {
        sequence: "Ctrl+S"
        enabled: screen.takesEditingKeys
        onActivated: screen.store.saveEditedImage()
    }
    // The arrow keys move the photo in its window while the frame tool shows, a twentieth of the way
    // a press (Shift: a hundredth).
    Repeater {
        model: {
            const keys = []
            for (const a of [{ key: "Left", dx: -1, dy: 0 }, { key: "Right", dx: 1, dy: 0 }, { key: "Up", dx: 0, dy: -1 }, { key: "Down", dx: 0, dy: 1 }]) {
                keys.push({ sequence: a.key, dx: a.dx, dy: a.dy, step: 0.05 })
                keys.push({ sequence: "Shift+" + a.key, dx: a.dx, dy: a.dy, step: 0.01 })
            }
            return keys
        }
        Item {
            required property var modelData
            Shortcut {
                sequence: modelData.sequence
                enabled: screen.takesEditingKeys && screen.store.editorTool === T.EditorTool.frame
                autoRepeat: true
                onActivated: paperFrame.nudgePhoto(modelData.dx, modelData.dy, modelData.step)
            }
        }
    }
    Shortcut {
        sequences: ["Delete", "Backspace"]
        enabled: screen.takesEditingKeys
        onActivated: paperFrame.canvas.controller.deleteSelection()
    }
    // Escape (through the root view): the topmost overlay of the screen closes.
    function dismissTopmost() {
        if (isTextEditorPresented) {
            endEditing()
            return true
        }
        if (showNubraHelp) {
            closeNubraHelp()
            return true
        }
        const p = panelItem
        if (p && p.dismissTopmost) return p.dismissTopmost()
        return false
    }

    // Start-up options for pictures: a tool and a panel state chosen on the command line.
    function applyInitialState() {
        if (EditorCatalog.initialTool >= 0) store.selectTool(EditorCatalog.initialTool)
        const state = EditorCatalog.initialPanelState
        if (state === "keyboard" && store.editorTool === T.EditorTool.text) startEditing()
        else if (state === "help") showNubraHelp = true
        else if (state === "compare" && !store.showOriginalImage) store.toggleShowOriginalImage()
        else if (/^frame[1-8]$/.test(state)) store.selectFrame(Number(state.substring(5)))
    }
    Component.onCompleted: {
        store.setPreviewDisplaySide(previewDisplaySide)
        if (store.isSavingImage) startSavingTrace()
        if (EditorCatalog.initialTool >= 0 || EditorCatalog.initialPanelState.length > 0) Qt.callLater(applyInitialState)
    }
}
