// Reading the analytics settings file, appending events to the JSON-lines file and posting them to
// the endpoint.
#include "analytics_client.h"

#include "core/log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>

namespace tessivo {

AnalyticsClient::AnalyticsClient(Settings settings, QObject* parent) : QObject(parent), settings_(std::move(settings)) {
    if (settings_.httpEndpoint.isValid()) network_ = new QNetworkAccessManager(this);
}

QString AnalyticsClient::defaultSettingsPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/analytics.json");
}

std::optional<AnalyticsClient::Settings> AnalyticsClient::readSettings(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.read(64 * 1024), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qCWarning(pipelineLog).noquote() << "analytics settings ignored:" << path << error.errorString();
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    Settings settings;
    settings.jsonLinesFile = object.value("jsonLinesFile").toString();
    const QUrl endpoint(object.value("httpEndpoint").toString(), QUrl::StrictMode);
    if (endpoint.isValid() && (endpoint.scheme() == "https" || endpoint.scheme() == "http")) settings.httpEndpoint = endpoint;
    if (!settings.hasSink()) return std::nullopt;
    return settings;
}

std::unique_ptr<AnalyticsClient> AnalyticsClient::createDefault(QObject* parent) {
    const auto settings = readSettings(defaultSettingsPath());
    if (!settings) return nullptr;
    return std::make_unique<AnalyticsClient>(*settings, parent);
}

void AnalyticsClient::logEvent(const QString& name, const QVariantMap& parameters) {
    const QJsonObject event{{"name", name},
                            {"parameters", QJsonObject::fromVariantMap(parameters)},
                            {"time", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}};
    const QByteArray line = QJsonDocument(event).toJson(QJsonDocument::Compact);
    if (!settings_.jsonLinesFile.isEmpty()) {
        QDir().mkpath(QFileInfo(settings_.jsonLinesFile).absolutePath());
        QFile file(settings_.jsonLinesFile);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append)) file.write(line + '\n');
    }
    if (network_) {
        QNetworkRequest request(settings_.httpEndpoint);
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        request.setTransferTimeout(10000);
        QNetworkReply* reply = network_->post(request, line);
        connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    }
}

}  // namespace tessivo
