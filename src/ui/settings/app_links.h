#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The addresses the app opens: the support and privacy pages and the feedback mail address
// (build settings, checked when the build is configured and again here), the update page of a
// prompt, and the feedback mail URL with its subject and body. Opening goes through
// QDesktopServices, so tests install URL handlers and nothing is launched.
#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>

namespace tessivo {

class AppLinks : public QObject {
    Q_OBJECT
    // The app's marketing version, "0" when it has none.
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)
    // The addresses as a user would type them, shown when nothing on the computer opens them: the
    // support and privacy pages, and the feedback mail address without "mailto:".
    Q_PROPERTY(QString supportPageAddress READ supportAddress CONSTANT)
    Q_PROPERTY(QString privacyPageAddress READ privacyAddress CONSTANT)
    Q_PROPERTY(QString feedbackMailbox READ feedbackMailbox CONSTANT)
public:
    using QObject::QObject;

    // The configured addresses (build settings TESSIVO_SUPPORT_URL, TESSIVO_PRIVACY_URL,
    // TESSIVO_FEEDBACK_MAIL).
    static QString supportAddress();
    static QString privacyAddress();
    static QString feedbackMailAddress();

    // An https page address as a URL; none when it does not parse or is not https with a host.
    static std::optional<QUrl> webPageUrl(const QString& address);
    // "mailto:<address>?subject=…&body=…" with both values percent-encoded as query values ("+"
    // as %2B, every line break as %0D%0A); none when the address is not a plain mail address
    // (with or without the "mailto:" prefix).
    static std::optional<QUrl> feedbackMailUrl(const QString& address, const QString& subject, const QString& body);

    static QString appVersion();
    static QString feedbackMailbox();

    // Puts the text on the clipboard; false when there is no clipboard.
    Q_INVOKABLE static bool copyToClipboard(const QString& text);

    // Each returns whether a URL was handed to the platform.
    Q_INVOKABLE static bool openSupportPage();
    Q_INVOKABLE static bool openPrivacyPage();
    // The feedback mail with the localised subject and body.
    Q_INVOKABLE static bool openFeedbackMail();
    // A prompt's update page; only http and https addresses with a host are opened.
    Q_INVOKABLE static bool openUpdatePage(const QString& address);

    // Whether a drag of the feedback sheet, released with this translation and predicted end
    // translation (design points, y down), closes it (see feedback_sheet_drag.h).
    Q_INVOKABLE static bool shouldCloseFeedbackSheet(double dx, double dy, double predictedDx, double predictedDy);
    // The predicted end translation of one axis for a release at `velocity` points per second.
    Q_INVOKABLE static double predictedEndTranslation(double translation, double velocity);
};

}  // namespace tessivo
