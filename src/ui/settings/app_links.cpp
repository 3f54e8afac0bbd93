// SPDX-License-Identifier: GPL-3.0-or-later
// The app's outbound addresses: configured pages, the feedback mail URL and opening through the
// platform.
#include "app_links.h"

#include "feedback_sheet_drag.h"
#include "remote_config/update_prompt.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QRegularExpression>

#ifndef TESSIVO_SUPPORT_URL
#define TESSIVO_SUPPORT_URL ""
#endif
#ifndef TESSIVO_PRIVACY_URL
#define TESSIVO_PRIVACY_URL ""
#endif
#ifndef TESSIVO_FEEDBACK_MAIL
#define TESSIVO_FEEDBACK_MAIL ""
#endif

namespace tessivo {

namespace {

// Every line break (CR LF, CR, LF, and the Unicode separators) as CR LF, as mail bodies need.
QString withMailLineBreaks(QString text) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|[\r\n\u2028\u2029]"));
    return text.replace(lineBreak, QStringLiteral("\r\n"));
}

// A query value: everything but the unreserved characters is percent-encoded, so "+" becomes %2B
// (a mail client would read a bare "+" as a space) and "&", "=" and "#" cannot end the value.
QByteArray queryValue(const QString& text) { return QUrl::toPercentEncoding(text); }

}  // namespace

QString AppLinks::supportAddress() { return QStringLiteral(TESSIVO_SUPPORT_URL); }
QString AppLinks::privacyAddress() { return QStringLiteral(TESSIVO_PRIVACY_URL); }
QString AppLinks::feedbackMailAddress() { return QStringLiteral(TESSIVO_FEEDBACK_MAIL); }

std::optional<QUrl> AppLinks::webPageUrl(const QString& address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) return std::nullopt;
    return url;
}

std::optional<QUrl> AppLinks::feedbackMailUrl(const QString& address, const QString& subject, const QString& body) {
    QString mailbox = address.trimmed();
    if (mailbox.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) mailbox = mailbox.mid(7);
    // One plain address: no query, fragment, list or white space of its own.
    static const QRegularExpression plainAddress(QStringLiteral("^[A-Za-z0-9.!$%&'*+/=^_`{|}~-]+@[A-Za-z0-9.-]+$"));
    if (!plainAddress.match(mailbox).hasMatch()) return std::nullopt;
    const QByteArray encoded = "mailto:" + QUrl::toPercentEncoding(mailbox, "@!$&'*+=") + "?subject=" +
                               queryValue(withMailLineBreaks(subject)) + "&body=" + queryValue(withMailLineBreaks(body));
    const QUrl url = QUrl::fromEncoded(encoded, QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    return url;
}

QString AppLinks::feedbackMailbox() {
    QString mailbox = feedbackMailAddress().trimmed();
    if (mailbox.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) mailbox = mailbox.mid(7);
    return mailbox;
}

bool AppLinks::copyToClipboard(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    clipboard->setText(text);
    return true;
}

QString AppLinks::appVersion() {
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("0") : version;
}

bool AppLinks::openSupportPage() {
    const auto url = webPageUrl(supportAddress());
    return url && QDesktopServices::openUrl(*url);
}

bool AppLinks::openPrivacyPage() {
    const auto url = webPageUrl(privacyAddress());
    return url && QDesktopServices::openUrl(*url);
}

bool AppLinks::openFeedbackMail() {
    const auto url = feedbackMailUrl(feedbackMailAddress(), qtTrId("settings.feedback.email.subject"),
                                     qtTrId("settings.feedback.email.emptyBody"));
    return url && QDesktopServices::openUrl(*url);
}

bool AppLinks::openUpdatePage(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    return isOpenableUpdateUrl(url) && QDesktopServices::openUrl(url);
}

bool AppLinks::shouldCloseFeedbackSheet(double dx, double dy, double predictedDx, double predictedDy) {
    return tessivo::shouldCloseFeedbackSheet(QPointF(dx, dy), QPointF(predictedDx, predictedDy));
}

double AppLinks::predictedEndTranslation(double translation, double velocity) { return projectedDragEnd(translation, velocity); }

}  // namespace tessivo
