#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The remote configuration client: fetches a JSON object of key → value from one HTTP endpoint,
// activates it, and keeps the activated values and the time of the last good fetch in a cache
// file, so that a restart within the minimum interval does not fetch again and a failed fetch
// keeps the last good values. Values are read by key as text or as a Boolean, falling back to
// the registered defaults. Lives on the main thread; the network work is QNetworkAccessManager's.
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace tessivo {

class RemoteConfigClient : public QObject {
    Q_OBJECT
public:
    // The settings file: {"endpoint": "https://config.example/tessivo.json"}. Plain http is
    // accepted only for a loopback host (a local test server).
    struct Settings {
        QUrl endpoint;
    };
    enum class FetchStatus { fetched, servedFromCache, failed };

    // A fetched body larger than this is not activated (and is cut off while it arrives).
    static constexpr qint64 maximumBodyBytes = 64 * 1024;

    // "remote_config.json" in the app's config folder.
    static QString defaultSettingsPath();
    // "remote_config_cache.json" in the app's data folder.
    static QString defaultCachePath();
    // The settings at `path`, or none when the file is absent, unreadable, not a JSON object, or
    // names no usable endpoint.
    static std::optional<Settings> readSettings(const QString& path);
    // The default instance: configured from the default settings file and cache. Null when the
    // settings file is absent or invalid (the client is not configured).
    static std::unique_ptr<RemoteConfigClient> createDefault(QObject* parent = nullptr);

    // Loads the activated values of an earlier run from `cachePath` when there are any.
    RemoteConfigClient(Settings settings, QString cachePath, QObject* parent = nullptr);
    ~RemoteConfigClient() override;

    // A hard deadline for the whole fetch, body included (default 10 s): a server that stalls or
    // trickles is cut off by it. Zero or less is taken as the default.
    void setFetchTimeout(std::chrono::milliseconds timeout);
    // A fetch within this time of the last good one is served from the cache (default 3600 s).
    void setMinimumFetchInterval(std::chrono::seconds interval);
    // Values read for keys the activated values do not have.
    void setDefaults(const QJsonObject& defaults);
    // The clock for the interval (tests); the default is the system clock in UTC.
    void setClock(std::function<QDateTime()> clock);

    // Fetches (unless served from the cache) and activates what arrived, then calls `completion`
    // on this object's thread, never inside this call. Only a complete 2xx answer whose body is a
    // JSON object of at most maximumBodyBytes is activated; anything else leaves the activated
    // values as they were. Calls made while a fetch runs wait for that fetch.
    void fetchAndActivate(std::function<void(FetchStatus)> completion);

    // The value of `key` as text: a text value as it is, a Boolean as "true"/"false", a number in
    // decimal, an object or array as compact JSON; "" when neither the activated values nor the
    // defaults have it.
    QString stringValue(const QString& key) const;
    // The value as a Boolean: a Boolean as it is; a number when not 0; a text when it is one of
    // "1", "true", "t", "yes", "y", "on" (any case); false otherwise.
    bool boolValue(const QString& key) const;

    const Settings& settings() const { return settings_; }
    std::optional<QDateTime> lastFetchTime() const { return lastFetchTime_; }

private:
    QJsonValue value(const QString& key) const;
    bool isCacheFresh() const;
    void startRequest();
    void finishRequest(QNetworkReply* reply);
    void complete(FetchStatus status);
    void loadCache();
    bool writeCache() const;

    Settings settings_;
    QString cachePath_;
    std::chrono::milliseconds fetchTimeout_{10000};
    std::chrono::seconds minimumFetchInterval_{3600};
    QJsonObject defaults_;
    QJsonObject activated_;
    std::optional<QDateTime> lastFetchTime_;
    std::function<QDateTime()> clock_;
    QNetworkAccessManager* network_ = nullptr;
    QPointer<QNetworkReply> reply_;
    QTimer* deadline_ = nullptr;
    bool replyTooLarge_ = false;
    QList<std::function<void(FetchStatus)>> waiting_;
};

}  // namespace tessivo
