#pragma once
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
    };

    // `socketPath` empty: defaultSocketPath().
    explicit InstanceChannel(QString socketPath = {}, QObject* parent = nullptr);

    // $XDG_RUNTIME_DIR/<app id>.socket; without a runtime folder, a socket named after the user id
    // in the temporary folder.
    static QString defaultSocketPath();

    // Hands `photos` (absolute paths; empty asks the running app to come forward) to a running app,
    // or becomes the one others hand theirs to.
    Role claim(const QStringList& photos);

    // Sends `photos` to the app listening at `socketPath`; true once it acknowledged them.
    static bool handOver(const QString& socketPath, const QStringList& photos, int timeoutMs = 3000);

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
