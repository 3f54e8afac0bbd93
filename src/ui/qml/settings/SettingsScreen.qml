// SPDX-License-Identifier: GPL-3.0-or-later
import QtQuick
import Tessivo
import Tessivo.Types

// The settings stage: back to the camera, the logo, rows for the subject model (its sheet lies over
// the whole window, see SubjectModelOffer), contact, support and privacy, the
// app version, and the feedback sheet that writes a pre-filled mail. An address nothing on the
// computer opens is handed to the root view to show. In a wide window the root view gives the
// screen the whole window: the backdrop reaches its edges and the page stays a column in the middle.
Item {
    id: screen
    objectName: "settingsScreen"
    required property TessivoStore store
    property bool showContactSheet: false
    signal addressUnopened(string address)
    // Escape closes the feedback sheet, else leaves the settings as the back button does.
    function dismissTopmost() {
        if (showContactSheet) showContactSheet = false
        else store.setStage(T.AppStage.camera)
        return true
    }
    width: 393
    height: 852

    Rectangle { anchors.fill: parent; color: Qt.rgba(8 / 255, 13 / 255, 40 / 255, 1) }
    Rectangle {
        width: parent.width
        height: page.y + 460
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(38 / 255, 53 / 255, 114 / 255, 0.85) }
            GradientStop { position: 1.0; color: Qt.rgba(8 / 255, 13 / 255, 40 / 255, 0) }
        }
    }

    // The page fades in with the stage's spring. It is off under the feedback sheet, so that Tab
    // walks only the sheet.
    Item {
        id: page
        width: 393; height: 852
        x: (screen.width - width) / 2
        y: (screen.height - height) / 2
        opacity: appearance.value
        enabled: !screen.showContactSheet

        SettingsBackButton {
            objectName: "settingsBackButton"
            x: 49 - width / 2
            y: 81 - height / 2
            symbol: "chevron.left"
            onClicked: screen.store.setStage(T.AppStage.camera)
        }
        Text {
            x: 196.5 - width / 2
            y: 80 - height / 2
            text: qsTrId("settings.title")
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 20
            font.weight: Font.DemiBold
        }
        Image {
            width: 122
            height: 43
            x: 196.5 - width / 2
            y: 184 - height / 2
            source: "image://assets/logo"
            sourceSize: Qt.size(244, 86)
            fillMode: Image.PreserveAspectFit
        }
        Column {
            id: rows
            spacing: 12
            x: 196.5 - width / 2
            y: 414 - height / 2
            SettingsRow {
                objectName: "subjectModelRow"
                titleKey: "settings.subjectModel.title"
                systemImage: "sparkles"
                onActivated: SubjectModelSetup.showDetails()
            }
            SettingsRow {
                objectName: "contactRow"
                titleKey: "settings.contact.title"
                systemImage: "envelope"
                onActivated: screen.showContactSheet = true
            }
            SettingsRow {
                objectName: "supportRow"
                titleKey: "settings.support.title"
                systemImage: "questionmark.circle.fill"
                onActivated: if (!AppLinks.openSupportPage()) screen.addressUnopened(AppLinks.supportPageAddress)
            }
            SettingsRow {
                objectName: "privacyRow"
                titleKey: "settings.privacy.title"
                systemImage: "hand.raised.fill"
                onActivated: if (!AppLinks.openPrivacyPage()) screen.addressUnopened(AppLinks.privacyPageAddress)
            }
        }
        Text {
            objectName: "versionLine"
            x: 196.5 - width / 2
            y: 794 - height / 2
            text: qsTrId("settings.version.withNumber").arg(AppLinks.appVersion)
            textFormat: Text.PlainText
            color: Qt.rgba(186 / 255, 194 / 255, 238 / 255, 1)
            font.pixelSize: 12
            font.weight: Font.Medium
        }
    }
    SpringValue {
        id: appearance
        response: 0.42
        dampingFraction: 0.88
        Component.onCompleted: animateTo(1)
    }

    ContactFeedbackSheet {
        objectName: "contactFeedbackSheet"
        anchors.fill: parent
        isPresented: screen.showContactSheet
        onCloseRequested: screen.showContactSheet = false
        onMailUnopened: (address) => screen.addressUnopened(address)
    }
}
