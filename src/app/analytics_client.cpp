// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the analytics settings file, appending events to the JSON-lines file and posting them to
// the endpoint.
#include "analytics_client.h"

#include "core/log.h"
#include "core/stored_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

namespace tessivo {

namespace {

// Upper bound in bytes for the settings file; a larger file is refused by readStoredFile and
// reported as ignored.
constexpr qint64 maximumSettingsBytes = 64 * 1024;

}  // namespace

AnalyticsClient::AnalyticsClient(Settings settings, QObject* parent) : QObject(parent), settings_(std::move(settings)) {
    // The network manager exists only for a valid endpoint, and logEvent posts only when it
    // exists; it is owned through the Qt parent, so it goes with this client.
    if (settings_.httpEndpoint.isValid()) network_ = new QNetworkAccessManager(this);
}

QString AnalyticsClient::defaultSettingsPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/analytics.json");
}

std::optional<AnalyticsClient::Settings> AnalyticsClient::readSettings(const QString& path) {
    // The user writes this file (and may keep it elsewhere behind a link); a FIFO or device in its
    // place is not opened, and a larger file not read.
    const StoredFileRead file = readStoredFile(path, maximumSettingsBytes, StoredLinks::followed);
    // An absent file is the normal case of no analytics, so it returns none without a warning; any
    // other read problem is logged.
    if (file.status == StoredFileRead::Status::missing) return std::nullopt;
    if (!file.ok()) {
        qCWarning(pipelineLog).noquote() << "analytics settings ignored:" << path << storedFileProblem(file.status, maximumSettingsBytes);
        return std::nullopt;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qCWarning(pipelineLog).noquote() << "analytics settings ignored:" << path << error.errorString();
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    Settings settings;
    settings.jsonLinesFile = object.value("jsonLinesFile").toString();
    // Only an http or https URL is kept; anything else leaves httpEndpoint invalid, so the file
    // path alone decides whether there is a sink.
    const QUrl endpoint(object.value("httpEndpoint").toString(), QUrl::StrictMode);
    if (endpoint.isValid() && (endpoint.scheme() == "https" || endpoint.scheme() == "http")) settings.httpEndpoint = endpoint;
    // Settings naming neither a file nor an endpoint give no client at all.
    if (!settings.hasSink()) return std::nullopt;
    return settings;
}

std::unique_ptr<AnalyticsClient> AnalyticsClient::createDefault(QObject* parent) {
    const auto settings = readSettings(defaultSettingsPath());
    if (!settings) return nullptr;
    return std::make_unique<AnalyticsClient>(*settings, parent);
}

void AnalyticsClient::logEvent(const QString& name, const QVariantMap& parameters) {
    // The time is UTC with milliseconds, so lines from different runs sort and compare the same
    // way.
    const QJsonObject event{{"name", name},
                            {"parameters", QJsonObject::fromVariantMap(parameters)},
                            {"time", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}};
    // Compact output puts the whole event on one line, as the JSON-lines file needs; the same
    // bytes are posted.
    const QByteArray line = QJsonDocument(event).toJson(QJsonDocument::Compact);
    if (!settings_.jsonLinesFile.isEmpty()) {
        // The parent folder is created first, so a path into a new folder works on the first
        // event.
        QDir().mkpath(QFileInfo(settings_.jsonLinesFile).absolutePath());
        // Opened without waiting: a FIFO nobody reads is skipped rather than holding the app.
        const int fd = ::open(QFile::encodeName(settings_.jsonLinesFile).constData(),
                              O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
        QFile file;
        // With AutoCloseHandle the QFile closes the descriptor; when QFile cannot take it, the
        // descriptor is closed here instead.
        if (fd >= 0 && file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) file.write(line + '\n');
        else if (fd >= 0) ::close(fd);
    }
    if (network_) {
        QNetworkRequest request(settings_.httpEndpoint);
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        // The timeout is in milliseconds, so a silent endpoint ends the request after ten seconds.
        request.setTransferTimeout(10000);
        QNetworkReply* reply = network_->post(request, line);
        // Each reply deletes itself when finished, whether it succeeded or not.
        connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    }
}

}  // namespace tessivo
