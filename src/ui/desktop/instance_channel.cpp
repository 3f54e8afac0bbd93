// SPDX-License-Identifier: GPL-3.0-or-later
// The single-instance channel (see instance_channel.h). The message is one line of JSON,
// {"photos": [...], "leftOut": N}, answered with "ok". A launch removes a socket file only when
// nothing listens there (twice), never one that answers.
#include "instance_channel.h"

#include "core/log.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QStandardPaths>
#include <unistd.h>

namespace tessivo {

namespace {

const QByteArray kAcknowledgement = "ok\n";

// A socket file another user made (possible only in a shared temporary folder) is never used:
// it would read the photo names or stand in for Tessivo.
bool ownedByUser(const QString& path) {
    const QFileInfo info(path);
    return !info.exists() || info.ownerId() == ::getuid();
}

}  // namespace

InstanceChannel::InstanceChannel(QString socketPath, QObject* parent)
    : QObject(parent), socketPath_(socketPath.isEmpty() ? defaultSocketPath() : std::move(socketPath)) {
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_.nextPendingConnection()) serve(socket);
    });
}

QString InstanceChannel::defaultSocketPath() {
    const QString name = QStringLiteral(TESSIVO_APP_ID);
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) return runtime + QLatin1Char('/') + name + QStringLiteral(".socket");
    return QDir::tempPath() + QLatin1Char('/') + name + QStringLiteral("-%1.socket").arg(::getuid());
}

QByteArray InstanceChannel::handOverMessage(const QStringList& photos, int* leftOut) {
    const auto encode = [](const QStringList& kept, qsizetype left) {
        QJsonObject message{{QStringLiteral("photos"), QJsonArray::fromStringList(kept)}};
        if (left > 0) message.insert(QStringLiteral("leftOut"), qint64(left));
        return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
    };
    if (leftOut) *leftOut = 0;
    QByteArray whole = encode(photos, 0);
    if (whole.size() <= maximumMessageBytes) return whole;
    // The envelope naming the largest count there can be, then each photo's text (and its comma) in
    // order while it fits.
    qint64 used = encode({}, photos.size()).size();
    qsizetype kept = 0;
    for (const QString& photo : photos) {
        const qint64 text = QJsonDocument(QJsonArray{photo}).toJson(QJsonDocument::Compact).size() - 2 + (kept > 0 ? 1 : 0);
        if (used + text > maximumMessageBytes) break;
        used += text;
        ++kept;
    }
    if (leftOut) *leftOut = int(photos.size() - kept);
    return encode(photos.mid(0, kept), photos.size() - kept);
}

InstanceChannel::HandOver InstanceChannel::handOver(const QString& socketPath, const QStringList& photos, int timeoutMs) {
    if (!ownedByUser(socketPath)) return HandOver::noServer;
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(timeoutMs)) {
        // Refused or missing: nothing listens. Anything else (a full queue, a time-out) may be an app
        // that is busy.
        const QLocalSocket::LocalSocketError error = socket.error();
        return error == QLocalSocket::ConnectionRefusedError || error == QLocalSocket::ServerNotFoundError ? HandOver::noServer
                                                                                                          : HandOver::unanswered;
    }
    int leftOut = 0;
    socket.write(handOverMessage(photos, &leftOut));
    if (leftOut > 0)
        qCWarning(pipelineLog).noquote() << QStringLiteral("handing over the first %1 photos; %2 more do not fit in one message")
                                                .arg(photos.size() - leftOut)
                                                .arg(leftOut);
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(timeoutMs)) return HandOver::unanswered;
    QByteArray reply;
    while (!reply.contains('\n') && socket.waitForReadyRead(timeoutMs)) reply += socket.readAll();
    return reply == kAcknowledgement ? HandOver::delivered : HandOver::unanswered;
}

InstanceChannel::Role InstanceChannel::claim(const QStringList& photos) {
    if (!ownedByUser(socketPath_)) return Role::standalone;
    const auto role = [](HandOver result) { return result == HandOver::delivered ? Role::handedOver : Role::unanswered; };
    if (const HandOver result = handOver(socketPath_, photos); result != HandOver::noServer) return role(result);
    if (listen()) return Role::primary;
    // A socket file is there but nothing listens: a Tessivo that ended without removing it. (One
    // that started a moment ago answers now, and then keeps its socket.)
    if (const HandOver result = handOver(socketPath_, photos, 1000); result != HandOver::noServer) return role(result);
    QLocalServer::removeServer(socketPath_);
    return listen() ? Role::primary : Role::standalone;
}

bool InstanceChannel::listen() {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    return server_.listen(socketPath_);
}

void InstanceChannel::serve(QLocalSocket* socket) {
    socket->setParent(this);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (!socket->canReadLine()) {
            // A sender past the limit without ending its line is cut off.
            if (socket->bytesAvailable() >= maximumMessageBytes) socket->abort();
            return;
        }
        const QByteArray line = socket->readLine(maximumMessageBytes + 1);
        const QJsonDocument document = QJsonDocument::fromJson(line.trimmed());
        if (!line.endsWith('\n') || !document.isObject()) {
            socket->abort();
            return;
        }
        QStringList photos;
        for (const QJsonValue& value : document.object().value(QStringLiteral("photos")).toArray())
            if (value.isString() && !value.toString().isEmpty()) photos << value.toString();
        if (const qint64 leftOut = document.object().value(QStringLiteral("leftOut")).toInteger(); leftOut > 0)
            qCWarning(pipelineLog).noquote()
                << QStringLiteral("a launch handed over %1 photos; %2 more were left out (too many for one message)")
                       .arg(photos.size())
                       .arg(leftOut);
        socket->write(kAcknowledgement);
        socket->disconnectFromServer();
        emit photosReceived(photos);
    });
}

}  // namespace tessivo
