#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// AnalyticsClient, the optional sink of usage events (a JSON-lines file and/or an HTTPS endpoint),
// configured by a settings file in the app's config folder. The store sends its usage events
// through it.
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <memory>

namespace tessivo {

// The usage-analytics client. It exists only when its settings file ("analytics.json" in the
// app's config folder) names a sink: {"jsonLinesFile": "/path/events.jsonl", "httpEndpoint": "https://…"}.
// Each event becomes one JSON object {"name", "parameters", "time"}: a line appended to the file
// and/or one POST to the endpoint. Nothing is queued or retried.
class AnalyticsClient : public QObject {
    Q_OBJECT
public:
    struct Settings {
        QString jsonLinesFile;
        QUrl httpEndpoint;
        bool hasSink() const { return !jsonLinesFile.isEmpty() || httpEndpoint.isValid(); }
    };

    explicit AnalyticsClient(Settings settings, QObject* parent = nullptr);

    // The settings file of this process, or none when absent, unreadable or naming no sink.
    static std::optional<Settings> readSettings(const QString& path);
    static QString defaultSettingsPath();
    // The default instance, created from the settings file; null when there is no sink.
    static std::unique_ptr<AnalyticsClient> createDefault(QObject* parent = nullptr);

    void logEvent(const QString& name, const QVariantMap& parameters);
    const Settings& settings() const { return settings_; }

private:
    Settings settings_;
    QNetworkAccessManager* network_ = nullptr;
};

}  // namespace tessivo
