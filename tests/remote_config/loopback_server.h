#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// A small HTTP responder on the loopback address for the remote configuration tests: it counts
// requests and answers each one as told (a status and body, silence, a body trickled byte by
// byte, a body cut short, one without a length, a chunked body cut short, or a redirect).
#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

namespace tessivo::test {

class LoopbackServer : public QObject {
    Q_OBJECT
public:
    enum class Mode {
        respond,    // status line, Content-Length, body, close
        stall,      // reads the request and never answers
        trickle,    // headers at once, then one byte of the body every trickleIntervalMs
        truncated,  // announces the full length, sends half the body and closes
        unsized,    // no Content-Length: the body runs until the connection closes
        chunkedTruncated,  // chunked: the body as one chunk, then a chunk announcing 100 bytes that
                           // sends 10 and closes
        redirect,   // the status (a 3xx) with Location: location
    };
    struct Answer {
        int status = 200;
        QByteArray body = "{}";
        Mode mode = Mode::respond;
        int trickleIntervalMs = 50;
        QByteArray location = {};
    };

    // Listens on `address` (this machine's loopback address unless told otherwise).
    explicit LoopbackServer(const QHostAddress& address = QHostAddress::LocalHost);
    QUrl url() const;
    int requestCount() const { return requests_; }
    void setAnswer(Answer answer) { answer_ = std::move(answer); }

private:
    void serve(class QTcpSocket* socket);
    QTcpServer server_;
    Answer answer_;
    int requests_ = 0;
};

}  // namespace tessivo::test
