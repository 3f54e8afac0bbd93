#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// PhotoLibrary, where saved photos are written: the folder, access to it, and atomic writes that
// never replace an existing file. The store's saving uses it.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>

class QFileDevice;

namespace tessivo {

class Preferences;

// Where saved photos go: a folder (by default "Tessivo" in the user's pictures folder, changeable
// with the preference "tessivo.photoLibraryFolder"). Access is granted when the folder exists or
// can be created and is writable. Each image becomes a new file, written atomically and never over
// an existing one: PNG when the image has transparent pixels, JPEG otherwise.
class PhotoLibrary {
public:
    enum class AuthorizationStatus { notDetermined, authorized, limited, denied, restricted };

    struct AddResult {
        bool saved = false;
        QString filePath;  // the new file when saved
        QString error;     // what went wrong otherwise
    };

    static inline const QString folderPreferenceKey = QStringLiteral("tessivo.photoLibraryFolder");
    static QString defaultFolder();
    static QString folderFromPreferences(const Preferences& preferences);

    explicit PhotoLibrary(QString folder);
    virtual ~PhotoLibrary() = default;
    PhotoLibrary(const PhotoLibrary&) = delete;
    PhotoLibrary& operator=(const PhotoLibrary&) = delete;

    const QString& folder() const { return folder_; }

    // notDetermined while the folder does not exist yet; denied when it exists but cannot be written
    // (or is not a folder), and for a relative path.
    virtual AuthorizationStatus authorizationStatus() const;
    // Creates the folder when needed and answers, possibly on another thread.
    virtual void requestAuthorization(std::function<void(AuthorizationStatus)> answer);
    // Encodes and writes the image in the background; `done` runs on a background thread.
    virtual void addImage(const QImage& image, std::function<void(AddResult)> done);

    // The synchronous work of addImage.
    AddResult writeImage(const QImage& image);

    static bool allowsSaving(AuthorizationStatus status) {
        return status == AuthorizationStatus::authorized || status == AuthorizationStatus::limited;
    }
    // True when some pixel is not fully opaque.
    static bool hasTransparency(const QImage& image);
    // Hidden files that saves cut short by a kill left in `folder`: one that took its photo name
    // (a second link to it) or that is partial is removed; the complete ones that never took a name
    // are returned, for the caller to keep elsewhere (it removes them then).
    static QStringList tidyInterruptedSaves(const QString& folder);
    // The encoded file and its suffix ("png" or "jpg"); empty on failure.
    static QByteArray encode(const QImage& image, QString* suffix);

protected:
    // Writes one piece of an encoded file; returns the bytes written, or −1 on a failure.
    virtual qint64 writeChunk(QFileDevice& file, const char* data, qint64 size);

private:
    // Links the complete temporary file under a photo name not yet taken in the folder; the name, or
    // empty when none can be given.
    QString publish(const QString& temporaryPath, const QString& suffix) const;

    QString folder_;
};

}  // namespace tessivo
