// SPDX-License-Identifier: GPL-3.0-or-later
// The loopback HTTP responder of the remote configuration tests.
#include "loopback_server.h"

#include <QTcpSocket>
#include <QTimer>

namespace tessivo::test {

// Port 0 lets the system pick a free port, which url() reads back; each connection gets its own
// header buffer, shared with its read handler.
LoopbackServer::LoopbackServer(const QHostAddress& address) {
    server_.listen(address, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                // Serving happens once per connection, on the read where the blank line ending the
                // headers first appears; the request itself is never parsed.
                const bool hadHeaders = buffer->contains("\r\n\r\n");
                buffer->append(socket->readAll());
                if (!hadHeaders && buffer->contains("\r\n\r\n")) serve(socket);
            });
        }
    });
}

QUrl LoopbackServer::url() const {
    QUrl url(QStringLiteral("http://host/config.json"));
    // Only host and port replace the template's, so the path stays /config.json.
    url.setHost(server_.serverAddress().toString());
    url.setPort(server_.serverPort());
    return url;
}

void LoopbackServer::serve(QTcpSocket* socket) {
    ++requests_;
    // The answer is copied when serving, so changing answer_ afterwards affects only later
    // requests.
    const Answer answer = answer_;
    const QByteArray statusLine = "HTTP/1.1 " + QByteArray::number(answer.status) + " Answer\r\n";
    const QByteArray sized = statusLine + "Content-Type: application/json\r\nContent-Length: " +
                             QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n\r\n";
    switch (answer.mode) {
    case Mode::respond:
        socket->write(sized + answer.body);
        socket->disconnectFromHost();
        break;
    // Nothing is written and the connection stays open, so the client must give up on its own.
    case Mode::stall:
        break;
    case Mode::trickle: {
        socket->write(sized);
        // The timer is a child of the socket and dies with it; each tick sends one byte, so a
        // 3-byte body closes on the fourth tick.
        auto* timer = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        connect(timer, &QTimer::timeout, socket, [socket, timer, sent, body = answer.body] {
            if (*sent >= body.size()) {
                timer->stop();
                socket->disconnectFromHost();
                return;
            }
            socket->write(body.mid((*sent)++, 1));
        });
        timer->start(answer.trickleIntervalMs);
        break;
    }
    case Mode::truncated:
        // The header promises the full length but only half arrives, e.g. 5 of 10 bytes, before
        // the close.
        socket->write(sized + answer.body.left(answer.body.size() / 2));
        socket->disconnectFromHost();
        break;
    case Mode::chunkedTruncated:
        // One complete chunk, then a chunk header announcing 0x64 = 100 bytes with only 10 sent.
        socket->write(statusLine + "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n" +
                      QByteArray::number(answer.body.size(), 16) + "\r\n" + answer.body + "\r\n" + "64\r\n" + QByteArray(10, ' '));
        // The connection closes a moment later, while the client waits for the rest of the chunk.
        QTimer::singleShot(100, socket, [socket] { socket->disconnectFromHost(); });
        break;
    case Mode::redirect:
        socket->write(statusLine + "Location: " + answer.location + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        break;
    case Mode::unsized:
        // Without Content-Length, the body's end is marked only by the connection closing.
        socket->write(statusLine + "Content-Type: application/json\r\nConnection: close\r\n\r\n" + answer.body);
        socket->disconnectFromHost();
        break;
    }
}

}  // namespace tessivo::test
