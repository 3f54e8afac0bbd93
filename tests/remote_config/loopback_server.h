#pragma once
// A small HTTP responder on the loopback address for the remote configuration tests: it counts
// requests and answers each one as told (a status and body, silence, a body trickled byte by
// byte, a body cut short, or one without a length).
#include <QByteArray>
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
    };
    struct Answer {
        int status = 200;
        QByteArray body = "{}";
        Mode mode = Mode::respond;
        int trickleIntervalMs = 50;
    };

    LoopbackServer();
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
