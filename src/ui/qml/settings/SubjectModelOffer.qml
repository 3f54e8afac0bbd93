import QtQuick
import Tessivo
import Tessivo.Types

// The subject model on offer: a sheet with what it is (what it does, download and disk size, where
// it comes from, its licences), an install button, then a progress bar with cancel, and the outcome
// (installed; refused with the set-up's reason; a Debian package to install). The settings screen's
// entry opens it; in the editor, the first recognition made without the model shows a small card,
// once ever, that opens it. Lies over the whole window and takes no input while nothing shows.
Item {
    id: offer
    objectName: "subjectModelOffer"
    required property TessivoStore store
    property bool sheetShown: false
    property bool cardShown: false
    // Something of the editor's lies over the whole window (the Nubra help, the caption being
    // typed): the card waits under it.
    property bool covered: false
    readonly property int setupState: SubjectModelSetup.state
    readonly property bool installing: setupState === SubjectModelSetup.State.installing
    function showSheet() {
        SubjectModelSetup.refresh()
        cardShown = false
        sheetShown = true
    }
    function showSheetAndInstall() { showSheet(); SubjectModelSetup.install() }
    // Escape closes the sheet; a running installation goes on.
    function dismissTopmost() {
        if (!sheetShown) return false
        sheetShown = false
        return true
    }

    Connections {
        target: SubjectModelSetup
        function onDetailsRequested() { offer.showSheet() }
    }
    // Recognition ran in the editor with the classical engine (no checked model): the card, once.
    Connections {
        target: offer.store
        function onIsIdentifyingEntityChanged() {
            if (offer.store.isIdentifyingEntity || offer.store.stage !== T.AppStage.editor || SubjectModelSetup.offerShown) return
            SubjectModelSetup.refresh()
            if (offer.setupState !== SubjectModelSetup.State.absent || SubjectModelSetup.offerShown) return
            SubjectModelSetup.markOfferShown()
            offer.cardShown = true
            cardTimeout.restart()
        }
        function onStageChanged() { if (offer.store.stage !== T.AppStage.editor) offer.cardShown = false }
    }
    Timer { id: cardTimeout; interval: 12000; onTriggered: offer.cardShown = false }

    // ---- The card: one line and a button, under the editor's top bar ----
    Rectangle {
        objectName: "subjectModelCard"
        visible: offer.cardShown && !offer.sheetShown && !offer.covered
        x: 20
        y: 112
        width: 353
        height: 52
        radius: 16
        color: Qt.rgba(22 / 255, 30 / 255, 68 / 255, 0.94)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.12)
        Text {
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.right: cardButton.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: qsTrId("subjectModel.card.message")
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: "white"
            font.pixelSize: 13
        }
        Rectangle {
            id: cardButton
            anchors.right: cardClose.left
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            width: cardButtonText.implicitWidth + 24
            height: 32
            radius: 16
            color: Qt.rgba(1, 0.694, 0.235, 1)
            Text {
                id: cardButtonText
                anchors.centerIn: parent
                text: qsTrId("subjectModel.card.details")
                textFormat: Text.PlainText
                color: Qt.rgba(8 / 255, 13 / 255, 40 / 255, 1)
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
            PressArea { anchors.fill: parent; ringRadius: 18; onActivated: offer.showSheet() }
        }
        Item {
            id: cardClose
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 36
            height: 44
            Image {
                anchors.centerIn: parent
                width: 14
                height: 14
                source: "image://assets/icon/xmark/B3FFFFFF"
                sourceSize: Qt.size(28, 28)
            }
            PressArea { anchors.fill: parent; ringRadius: 12; onActivated: offer.cardShown = false }
        }
    }

    // ---- The sheet ----
    Rectangle {
        anchors.fill: parent
        visible: offer.sheetShown
        color: Qt.rgba(0, 0, 0, 0.45)
        MouseArea { anchors.fill: parent; onClicked: offer.sheetShown = false }
    }
    Rectangle {
        id: panel
        objectName: "subjectModelSheet"
        visible: offer.sheetShown
        width: parent.width
        height: content.implicitHeight + 92  // 28 of it below the window, under the rounded corners
        y: parent.height - height + 28
        radius: 28
        color: Qt.rgba(22 / 255, 30 / 255, 68 / 255, 1)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.08)
        MouseArea { anchors.fill: parent }  // taps on the sheet stay on it

        Column {
            id: content
            x: 28
            y: 30
            width: parent.width - 56
            spacing: 12
            Text {
                width: parent.width
                text: qsTrId("subjectModel.title")
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 20
                font.weight: Font.DemiBold
            }
            Text {
                width: parent.width
                text: qsTrId("subjectModel.description")
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                color: Qt.rgba(186 / 255, 194 / 255, 238 / 255, 1)
                font.pixelSize: 14
            }
            Repeater {
                model: [
                    qsTrId("subjectModel.size").arg(SubjectModelSetup.downloadSize).arg(SubjectModelSetup.diskSize),
                    qsTrId("subjectModel.source").arg(SubjectModelSetup.packageName).arg(SubjectModelSetup.packageVersion),
                    qsTrId("subjectModel.licence")
                ]
                Text {
                    required property string modelData
                    width: content.width
                    text: modelData
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    color: Qt.rgba(1, 1, 1, 0.85)
                    font.pixelSize: 13
                }
            }

            // The outcome, or the progress while it runs.
            Text {
                objectName: "subjectModelStatus"
                width: parent.width
                visible: text.length > 0
                text: {
                    switch (offer.setupState) {
                    case SubjectModelSetup.State.installed: return qsTrId("subjectModel.installed")
                    case SubjectModelSetup.State.failed: return qsTrId("subjectModel.failed").arg(SubjectModelSetup.detail)
                    case SubjectModelSetup.State.cancelled: return qsTrId("subjectModel.cancelled")
                    case SubjectModelSetup.State.missingPackage: return qsTrId("subjectModel.missingPackage").arg(SubjectModelSetup.missingPackage)
                    case SubjectModelSetup.State.unavailable: return qsTrId("subjectModel.unavailable")
                    case SubjectModelSetup.State.installing: return qsTrId("subjectModel.installing").arg(Math.round(SubjectModelSetup.progress * 100))
                    }
                    return ""
                }
                textFormat: Text.PlainText
                // The set-up's reasons hold hashes: long words break anywhere.
                wrapMode: Text.Wrap
                color: offer.setupState === SubjectModelSetup.State.failed || offer.setupState === SubjectModelSetup.State.missingPackage
                       ? Qt.rgba(1, 0.62, 0.55, 1) : "white"
                font.pixelSize: 14
                font.weight: Font.Medium
            }
            Rectangle {
                objectName: "subjectModelProgress"
                visible: offer.installing
                width: parent.width
                height: 8
                radius: 4
                color: Qt.rgba(1, 1, 1, 0.12)
                Rectangle {
                    width: Math.max(parent.height, parent.width * SubjectModelSetup.progress)
                    height: parent.height
                    radius: parent.radius
                    color: Qt.rgba(1, 0.694, 0.235, 1)
                }
            }

            Row {
                spacing: 12
                layoutDirection: Qt.RightToLeft
                width: parent.width
                Rectangle {
                    id: action
                    objectName: "subjectModelAction"
                    readonly property bool canInstall: offer.setupState === SubjectModelSetup.State.absent || offer.setupState === SubjectModelSetup.State.failed
                                                       || offer.setupState === SubjectModelSetup.State.cancelled
                                                       || offer.setupState === SubjectModelSetup.State.missingPackage
                    width: actionText.implicitWidth + 40
                    height: 44
                    radius: 22
                    color: offer.installing ? Qt.rgba(1, 1, 1, 0.14) : canInstall ? Qt.rgba(1, 0.694, 0.235, 1) : Qt.rgba(1, 1, 1, 0.14)
                    Text {
                        id: actionText
                        anchors.centerIn: parent
                        text: offer.installing ? qsTrId("common.cancel")
                              : parent.canInstall ? (offer.setupState === SubjectModelSetup.State.absent ? qsTrId("subjectModel.install")
                                                                                             : qsTrId("subjectModel.tryAgain"))
                              : qsTrId("subjectModel.close")
                        textFormat: Text.PlainText
                        color: !offer.installing && parent.canInstall ? Qt.rgba(8 / 255, 13 / 255, 40 / 255, 1) : "white"
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                    }
                    PressArea {
                        anchors.fill: parent
                        ringRadius: 25
                        onActivated: {
                            if (offer.installing) SubjectModelSetup.cancel()
                            else if (parent.canInstall) SubjectModelSetup.install()
                            else offer.sheetShown = false
                        }
                    }
                }
                Rectangle {
                    visible: offer.installing || action.canInstall
                    width: laterText.implicitWidth + 40
                    height: 44
                    radius: 22
                    color: Qt.rgba(1, 1, 1, 0.08)
                    Text {
                        id: laterText
                        anchors.centerIn: parent
                        text: offer.installing ? qsTrId("subjectModel.hide") : qsTrId("subjectModel.notNow")
                        textFormat: Text.PlainText
                        color: "white"
                        font.pixelSize: 15
                    }
                    PressArea { anchors.fill: parent; ringRadius: 25; onActivated: offer.sheetShown = false }
                }
            }
        }
    }
}
