// SPDX-License-Identifier: GPL-3.0-or-later
// The remote configuration client: settings file, cache file, one HTTP fetch at a time under a
// hard deadline, strict activation rules and the text and Boolean views of a value.
#include "remote_config_client.h"

#include "core/log.h"
#include "core/stored_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QTimer>

namespace tessivo {

namespace {

constexpr qint64 maximumSettingsBytes = 16 * 1024;
// The cache wraps an accepted body (at most `maximumBodyBytes`) in an object with a `fetchedAt`
// field, so twice that limit leaves room for the wrapper around the stored values.
constexpr qint64 maximumCacheBytes = 2 * RemoteConfigClient::maximumBodyBytes;

bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// https anywhere, plain http only to this machine: the configured endpoint and every redirect.
bool isAllowedEndpoint(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    const bool secure = scheme == QLatin1String("https");
    const bool localPlain = scheme == QLatin1String("http") && isLoopbackHost(url.host());
    return url.isValid() && !url.host().isEmpty() && (secure || localPlain);
}

// Only a top-level object is accepted: parse errors, arrays and bare scalars all give nullopt.
std::optional<QJsonObject> jsonObject(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    return document.object();
}

}  // namespace

QString RemoteConfigClient::defaultSettingsPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/remote_config.json");
}

QString RemoteConfigClient::defaultCachePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/remote_config_cache.json");
}

std::optional<RemoteConfigClient::Settings> RemoteConfigClient::readSettings(const QString& path) {
    // The user writes this file (and may keep it elsewhere behind a link); a FIFO or device in its
    // place is not opened, and a larger file not read.
    const StoredFileRead file = readStoredFile(path, maximumSettingsBytes, StoredLinks::followed);
    // A missing settings file gives no settings and logs nothing; every other failure below is
    // logged.
    if (file.status == StoredFileRead::Status::missing) return std::nullopt;
    if (!file.ok()) {
        qCWarning(pipelineLog).noquote() << "remote configuration settings ignored:" << path
                                         << storedFileProblem(file.status, maximumSettingsBytes);
        return std::nullopt;
    }
    const auto object = jsonObject(file.bytes);
    if (!object) {
        qCWarning(pipelineLog).noquote() << "remote configuration settings ignored (not a JSON object):" << path;
        return std::nullopt;
    }
    // StrictMode makes a malformed string invalid instead of being fixed up. A missing or
    // non-string "endpoint" becomes an empty URL and is rejected below.
    const QUrl endpoint(object->value("endpoint").toString(), QUrl::StrictMode);
    if (!isAllowedEndpoint(endpoint)) {
        qCWarning(pipelineLog).noquote() << "remote configuration settings ignored (the endpoint must be an https address):"
                                         << path;
        return std::nullopt;
    }
    return Settings{endpoint};
}

// With no usable settings there is no client, so nothing is fetched and no cache is read.
std::unique_ptr<RemoteConfigClient> RemoteConfigClient::createDefault(QObject* parent) {
    const auto settings = readSettings(defaultSettingsPath());
    if (!settings) return nullptr;
    return std::make_unique<RemoteConfigClient>(*settings, defaultCachePath(), parent);
}

// The constructor loads the cache, so `value()` serves the last fetched values before any fetch.
RemoteConfigClient::RemoteConfigClient(Settings settings, QString cachePath, QObject* parent)
    : QObject(parent),
      settings_(std::move(settings)),
      cachePath_(std::move(cachePath)),
      clock_([] { return QDateTime::currentDateTimeUtc(); }),
      network_(new QNetworkAccessManager(this)),
      deadline_(new QTimer(this)) {
    // One deadline per request: started in `startRequest`, stopped in `finishRequest`.
    deadline_->setSingleShot(true);
    connect(deadline_, &QTimer::timeout, this, [this] {
        if (reply_) reply_->abort();  // finished() follows with OperationCanceledError
    });
    loadCache();
}

// Disconnecting first keeps the abort's finished() from reaching `finishRequest` during
// destruction; queued completions are then never called.
RemoteConfigClient::~RemoteConfigClient() {
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
    }
}

void RemoteConfigClient::setFetchTimeout(std::chrono::milliseconds timeout) {
    // Zero or negative falls back to 10 seconds.
    fetchTimeout_ = timeout.count() > 0 ? timeout : std::chrono::milliseconds(10000);
}

void RemoteConfigClient::setMinimumFetchInterval(std::chrono::seconds interval) {
    // Negative becomes zero, and with zero no age is below the interval, so every call fetches.
    minimumFetchInterval_ = std::max(interval, std::chrono::seconds(0));
}

void RemoteConfigClient::setDefaults(const QJsonObject& defaults) { defaults_ = defaults; }

void RemoteConfigClient::setClock(std::function<QDateTime()> clock) {
    // A null function restores the wall clock in UTC.
    clock_ = clock ? std::move(clock) : std::function<QDateTime()>([] { return QDateTime::currentDateTimeUtc(); });
}

// Fresh only when the whole-second age is in [0, interval). For example, with an interval of 3600
// s and a fetch at 10:00:00, 10:59:59 gives age 3599 (fresh) and 11:00:00 gives 3600 (fetch
// again).
bool RemoteConfigClient::isCacheFresh() const {
    if (!lastFetchTime_) return false;
    const qint64 age = lastFetchTime_->secsTo(clock_());
    // A last fetch in the future means the clock was set back: the cache counts as expired.
    return age >= 0 && age < qint64(minimumFetchInterval_.count());
}

// Every queued completion gets the one status of the round that answers it.
void RemoteConfigClient::fetchAndActivate(std::function<void(FetchStatus)> completion) {
    waiting_ << std::move(completion);
    if (reply_) return;  // joins the fetch under way
    if (isCacheFresh()) {
        // Deferred to the event loop, so a completion never runs inside the caller's own call, as
        // on the network path.
        QTimer::singleShot(0, this, [this] { complete(FetchStatus::servedFromCache); });
        return;
    }
    startRequest();
}

void RemoteConfigClient::startRequest() {
    QNetworkRequest request(settings_.endpoint);
    // With this policy a redirect is only followed once `redirectAllowed()` is emitted, which the
    // handler below does for allowed targets.
    request.setRawHeader("Accept", "application/json");
    // Each redirect is checked against the endpoint's own rule before it is followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    replyTooLarge_ = false;
    QNetworkReply* reply = network_->get(request);
    reply_ = reply;
    connect(reply, &QNetworkReply::redirected, this, [reply](const QUrl& target) {
        if (isAllowedEndpoint(target)) {
            emit reply->redirectAllowed();
            return;
        }
        qCWarning(pipelineLog).noquote() << "remote configuration redirect refused (not https, nor http to this machine):"
                                         << target.toString(QUrl::RemoveUserInfo);
        reply->abort();
    });
    // A transfer time-out only measures silence; the deadline bounds the whole fetch.
    deadline_->start(fetchTimeout_);
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64 total) {
        // `total` is -1 when the size is unknown, so then only the bytes received count. The flag
        // lets `finishRequest` report "answer too large" instead of the abort's cancellation.
        if (received > maximumBodyBytes || total > maximumBodyBytes) {
            replyTooLarge_ = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finishRequest(reply); });
}

void RemoteConfigClient::finishRequest(QNetworkReply* reply) {
    // `deleteLater` keeps the reply usable for the rest of this function. Clearing `reply_` before
    // `complete` lets a completion that calls `fetchAndActivate` start a new request.
    deadline_->stop();
    reply->deleteLater();
    reply_.clear();

    // An aborted reply may still carry a 200 status: the error decides first.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A reply with no HTTP status (a connection error) gives 0 and fails the 2xx range too.
    if (reply->error() != QNetworkReply::NoError || replyTooLarge_ || status < 200 || status > 299) {
        qCWarning(pipelineLog).noquote() << "remote configuration fetch failed:"
                                         << (replyTooLarge_ ? QStringLiteral("answer too large") : reply->errorString())
                                         << "status" << status;
        complete(FetchStatus::failed);
        return;
    }
    // Reading one byte past the limit shows an oversized body by its size, even if no progress
    // signal caught it.
    const QByteArray body = reply->read(maximumBodyBytes + 1);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (body.size() > maximumBodyBytes || error.error != QJsonParseError::NoError || !document.isObject()) {
        qCWarning(pipelineLog).noquote() << "remote configuration fetch ignored: the answer is not a JSON object";
        complete(FetchStatus::failed);
        return;
    }
    // The activated values are replaced whole, and only by a valid object. A failed fetch keeps
    // the previous values and fetch time.
    activated_ = document.object();
    lastFetchTime_ = clock_();
    if (!writeCache()) qCWarning(pipelineLog).noquote() << "remote configuration cache not written:" << cachePath_;
    // A cache write failure still reports `fetched`: the new values are active in memory.
    complete(FetchStatus::fetched);
}

void RemoteConfigClient::complete(FetchStatus status) {
    // The queue is emptied before the calls, so a completion that fetches again waits for the next
    // round rather than receiving this status.
    const auto waiting = std::exchange(waiting_, {});
    for (const auto& completion : waiting)
        if (completion) completion(status);
}

// A fetched value wins over a default; a key in neither gives an undefined value.
QJsonValue RemoteConfigClient::value(const QString& key) const {
    const auto found = activated_.constFind(key);
    if (found != activated_.constEnd()) return *found;
    return defaults_.value(key);
}

QString RemoteConfigClient::stringValue(const QString& key) const {
    const QJsonValue v = value(key);
    switch (v.type()) {
    case QJsonValue::String: return v.toString();
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // 17 significant digits keep the double exact: 0.1 gives "0.10000000000000001", and 42 gives
    // "42".
    case QJsonValue::Double: return QString::number(v.toDouble(), 'g', 17);
    case QJsonValue::Object: return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array: return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    // Null and undefined values give an empty string.
    default: return {};
    }
}

bool RemoteConfigClient::boolValue(const QString& key) const {
    const QJsonValue v = value(key);
    if (v.isBool()) return v.toBool();
    if (v.isDouble()) return v.toDouble() != 0;
    if (v.isString()) {
        static const QStringList truthy{"1", "true", "t", "yes", "y", "on"};
        // Trimmed and case-insensitive: " Yes " is true, while "no" and "2" are false.
        return truthy.contains(v.toString().trimmed(), Qt::CaseInsensitive);
    }
    // Null, undefined, objects and arrays are false.
    return false;
}

// The cache file: {"fetchedAt": "<ISO 8601 UTC>", "values": {…}}. A damaged file is ignored.
void RemoteConfigClient::loadCache() {
    // An empty cache path turns the cache off for both reading and writing.
    if (cachePath_.isEmpty()) return;
    // The cache is the app's own file: a link in its place is not read (the next write sets it aside).
    const StoredFileRead file = readStoredFile(cachePath_, maximumCacheBytes);
    if (!file.ok()) return;
    const auto object = jsonObject(file.bytes);
    if (!object) return;
    const QJsonValue values = object->value("values");
    const QDateTime fetchedAt = QDateTime::fromString(object->value("fetchedAt").toString(), Qt::ISODateWithMs);
    // Without an object "values" and a valid time nothing is loaded, so the first
    // `fetchAndActivate` goes to the network.
    if (!values.isObject() || !fetchedAt.isValid()) return;
    activated_ = values.toObject();
    lastFetchTime_ = fetchedAt.toUTC();
}

bool RemoteConfigClient::writeCache() const {
    if (cachePath_.isEmpty() || !lastFetchTime_) return false;
    // The mkpath result is not checked; if the folder is missing, `writeStoredFile` fails and
    // false is returned.
    QDir().mkpath(QFileInfo(cachePath_).absolutePath());
    // The same two fields `loadCache` reads back, with the time in ISO form to the millisecond.
    const QJsonObject object{{"fetchedAt", lastFetchTime_->toString(Qt::ISODateWithMs)}, {"values", activated_}};
    return writeStoredFile(cachePath_, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

}  // namespace tessivo
