// The single-instance channel (see instance_channel.h). The message is one line of JSON,
// {"photos": [...]}, answered with "ok".
#include "instance_channel.h"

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

constexpr qint64 kMaxMessageBytes = 1 << 20;  // far more than any list of photo paths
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

bool InstanceChannel::handOver(const QString& socketPath, const QStringList& photos, int timeoutMs) {
    if (!ownedByUser(socketPath)) return false;
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(timeoutMs)) return false;
    QJsonObject message{{QStringLiteral("photos"), QJsonArray::fromStringList(photos)}};
    socket.write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    QByteArray reply;
    while (!reply.contains('\n') && socket.waitForReadyRead(timeoutMs)) reply += socket.readAll();
    return reply == kAcknowledgement;
}

InstanceChannel::Role InstanceChannel::claim(const QStringList& photos) {
    if (!ownedByUser(socketPath_)) return Role::standalone;
    if (handOver(socketPath_, photos)) return Role::handedOver;
    if (listen()) return Role::primary;
    // A socket file is there but nothing answered: a Tessivo that ended without removing it. (One
    // that started a moment ago answers now.)
    if (handOver(socketPath_, photos, 1000)) return Role::handedOver;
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
        if (socket->bytesAvailable() > kMaxMessageBytes) {
            socket->abort();
            return;
        }
        if (!socket->canReadLine()) return;
        const QJsonDocument document = QJsonDocument::fromJson(socket->readLine(kMaxMessageBytes).trimmed());
        if (!document.isObject()) {
            socket->abort();
            return;
        }
        QStringList photos;
        for (const QJsonValue& value : document.object().value(QStringLiteral("photos")).toArray())
            if (value.isString() && !value.toString().isEmpty()) photos << value.toString();
        socket->write(kAcknowledgement);
        socket->disconnectFromServer();
        emit photosReceived(photos);
    });
}

}  // namespace tessivo
