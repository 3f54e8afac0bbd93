#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// One Tessivo per user: the first app of a session listens on a local socket in the user's runtime
// folder; a later launch hands its photos to it (or just asks it to come forward) and exits, so
// "Open with Tessivo" on a photo lands in the window that is already open.
#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QStringList>

namespace tessivo {

class InstanceChannel : public QObject {
    Q_OBJECT
public:
    enum class Role {
        primary,     // this app listens; later launches hand their photos to it
        handedOver,  // a running app took the photos: this process exits
        standalone,  // no channel (another app's socket that does not answer, or an unsafe folder)
        unanswered,  // an app is listening but did not acknowledge the photos: this process exits
                     // (the app keeps its socket; opening a second window could open them twice)
    };

    // What a hand-over came to.
    enum class HandOver {
        delivered,   // the running app acknowledged the photos
        unanswered,  // something listens there but did not acknowledge them in time
        noServer,    // nothing listens at the socket (no file, or one left by an app that ended)
    };

    // The most a hand-over message holds, its closing newline included; the channel cuts off a
    // sender that goes past it.
    static constexpr qint64 maximumMessageBytes = 1 << 20;

    // `socketPath` empty: defaultSocketPath().
    explicit InstanceChannel(QString socketPath = {}, QObject* parent = nullptr);

    // $XDG_RUNTIME_DIR/<app id>.socket; without a runtime folder, a socket named after the user id
    // in the temporary folder.
    static QString defaultSocketPath();

    // Hands `photos` (absolute paths; empty asks the running app to come forward) to a running app,
    // or becomes the one others hand theirs to.
    Role claim(const QStringList& photos);

    // Sends `photos` to the app listening at `socketPath`. A list too long for one message is cut to
    // the first photos that fit (the running app opens the first and names a few; it logs how many
    // were left out).
    static HandOver handOver(const QString& socketPath, const QStringList& photos, int timeoutMs = 3000);

    // The message for `photos`: one line of JSON, {"photos": [...], "leftOut": N}, at most
    // maximumMessageBytes, holding the first photos that fit; `leftOut` (when given) gets how many
    // did not.
    static QByteArray handOverMessage(const QStringList& photos, int* leftOut = nullptr);

    const QString& socketPath() const { return socketPath_; }

    // Photos another launch handed over (empty: it only asked this app to come forward).
    Q_SIGNAL void photosReceived(const QStringList& photos);

private:
    bool listen();
    void serve(QLocalSocket* socket);

    QString socketPath_;
    QLocalServer server_;
};

}  // namespace tessivo
