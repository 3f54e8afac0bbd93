// SPDX-License-Identifier: GPL-3.0-or-later
// The draft folder: writing a draft file by file with the document last, reading it back through
// the photo decoder's limits, setting an unreadable one aside.
#include "editor_draft.h"

#include "core/log.h"
#include "document/document_json.h"
#include "render/io/photo_decoding.h"
#include "render/layers/sticker_images.h"
#include "segmentation/subject_recognition.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QUuid>

namespace tessivo {

namespace {

constexpr int photoJpegQuality = 92;

// Names the draft itself writes: a prefix, letters, digits and dashes, and the image suffix. Any
// other name in draft.json (a path, "..") makes the draft unreadable.
bool isDraftImageName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^(photo|mask)-[A-Za-z0-9-]+\\.(jpg|png)$"));
    return pattern.match(name).hasMatch();
}

bool isLink(const QString& path) { return QFileInfo(path).isSymLink(); }

// Writes through a temporary file renamed into place; a link at the path is removed first (the
// rename would otherwise write where the link points).
bool writeFileAtomically(const QString& path, const QByteArray& bytes) {
    if (isLink(path) && !QFile::remove(path)) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QByteArray encodedImage(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0) writer.setQuality(quality);
    if (!writer.write(image)) return {};
    return bytes;
}

}  // namespace

void loadDraftStickerImages(EditorDocument& document) {
    QList<PhotoSticker> kept;
    for (PhotoSticker sticker : document.stickers) {
        if (sticker.kind.userSticker) {
            sticker.imageOverride = stickerImage(sticker.kind);
            if (sticker.imageOverride.isNull()) continue;
        }
        kept.append(sticker);
    }
    document.stickers = kept;
}

QString DraftFolder::defaultDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Draft");
}

DraftFolder::DraftFolder(QString directory)
    : session_(QUuid::createUuid().toString(QUuid::Id128).left(12)), directory_(std::move(directory)) {}

bool DraftFolder::prepareDirectory() const {
    if (directory_.isEmpty()) return false;
    if (isLink(directory_)) {
        qCWarning(pipelineLog) << "the draft folder" << directory_ << "is a symbolic link; no draft is written there";
        return false;
    }
    if (QFileInfo(directory_).isDir()) return true;
    if (!QDir().mkpath(directory_)) return false;
    QFile::setPermissions(directory_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

bool DraftFolder::write(const EditorDraft& draft) {
    if (draft.photo.isNull() || !prepareDirectory()) return false;
    const QDir dir(directory_);
    QSet<QString> kept;
    // An image keeps its file for as long as it lives in this process (the cache key names it), so an
    // edit rewrites only the document.
    auto writeImage = [&](const QImage& image, const QString& prefix, bool mask) -> QString {
        const bool png = mask || image.hasAlphaChannel();
        const QString name = QStringLiteral("%1-%2-%3.%4").arg(prefix, session_).arg(quint64(image.cacheKey())).arg(png ? "png" : "jpg");
        kept.insert(name);
        const QString path = dir.filePath(name);
        if (QFileInfo(path).isFile() && !isLink(path)) return name;
        const QImage written = mask ? image.convertToFormat(QImage::Format_Grayscale8) : image;
        const QByteArray bytes = encodedImage(written, png ? "PNG" : "JPEG", png ? -1 : photoJpegQuality);
        if (bytes.isEmpty() || !writeFileAtomically(path, bytes)) return {};
        return name;
    };

    QJsonObject root;
    root.insert("version", formatVersion);
    const QString photoName = writeImage(draft.photo, QStringLiteral("photo"), false);
    if (photoName.isEmpty()) {
        qCWarning(pipelineLog) << "the draft's photo could not be written to" << directory_;
        return false;
    }
    root.insert("photo", photoName);
    root.insert("document", encodeDocumentJson(draft.document));
    QJsonArray subjects;
    for (const DetectedSubject& subject : draft.document.detectedSubjects) {
        if (subject.mask.isNull()) continue;
        const QString maskName = writeImage(subject.mask, QStringLiteral("mask"), true);
        if (maskName.isEmpty()) {
            qCWarning(pipelineLog) << "a subject mask of the draft could not be written to" << directory_;
            return false;
        }
        QJsonObject o;
        o.insert("id", subject.id.toString(QUuid::WithoutBraces));
        o.insert("mask", maskName);
        o.insert("selected", draft.document.selectedSubjectIDs.contains(subject.id));
        subjects.append(o);
    }
    root.insert("subjects", subjects);
    if (!writeFileAtomically(dir.filePath(QLatin1String(documentFileName)), QJsonDocument(root).toJson(QJsonDocument::Compact))) {
        qCWarning(pipelineLog) << "the draft could not be written to" << directory_;
        return false;
    }
    // The images of earlier drafts are no longer named by the document.
    for (const QString& name : dir.entryList(QDir::Files | QDir::System))
        if (isDraftImageName(name) && !kept.contains(name)) QFile::remove(dir.filePath(name));
    return true;
}

DraftFolder::ReadResult DraftFolder::read() const {
    ReadResult result;
    const QDir dir(directory_);
    const QString documentPath = dir.filePath(QLatin1String(documentFileName));
    if (directory_.isEmpty() || (!QFileInfo::exists(directory_) && !isLink(directory_))) return result;
    if (!isLink(directory_) && !QFileInfo::exists(documentPath) && !isLink(documentPath)) return result;
    auto unreadable = [&](const QString& why) {
        result.state = State::unreadable;
        result.error = why;
        return result;
    };
    if (isLink(directory_) || isLink(documentPath)) return unreadable(QStringLiteral("a symbolic link stands in for the draft"));
    QFile file(documentPath);
    if (!file.open(QIODevice::ReadOnly)) return unreadable(QStringLiteral("the draft cannot be opened"));
    if (file.size() > maximumDocumentBytes) return unreadable(QStringLiteral("the draft is too large"));
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(file.read(maximumDocumentBytes), &parseError);
    if (parseError.error != QJsonParseError::NoError || !json.isObject()) return unreadable(QStringLiteral("the draft is not JSON"));
    const QJsonObject root = json.object();
    if (root.value("version").toInt(-1) != formatVersion) return unreadable(QStringLiteral("the draft has another format version"));

    auto imagePath = [&](const QJsonValue& name) -> std::optional<QString> {
        if (!name.isString() || !isDraftImageName(name.toString())) return std::nullopt;
        const QString path = dir.filePath(name.toString());
        if (isLink(path)) return std::nullopt;
        return path;
    };
    const auto photoPath = imagePath(root.value("photo"));
    if (!photoPath) return unreadable(QStringLiteral("the draft names no usable photo file"));
    DecodeResult photo = decodePhotoFile(*photoPath);
    if (!photo.ok()) return unreadable(QStringLiteral("the draft's photo cannot be read: ") + photo.error);

    DecodedDocument decoded = decodeDocumentJson(root.value("document").toObject());
    if (!decoded.document) return unreadable(QStringLiteral("the draft's document cannot be read: ") + decoded.error);
    EditorDocument document = std::move(*decoded.document);
    // A draft holds what an edit makes; more than that is cut, so that reading and drawing it stay
    // bounded whatever the file says.
    if (document.stickers.size() > maximumStickers || document.colorRegions.size() > maximumRegions) {
        qCWarning(pipelineLog) << "the draft holds" << document.stickers.size() << "stickers and" << document.colorRegions.size()
                               << "regions; the first" << maximumStickers << "and" << maximumRegions << "are kept";
        document.stickers = document.stickers.mid(0, maximumStickers);
        document.colorRegions = document.colorRegions.mid(0, maximumRegions);
    }
    const QJsonValue subjects = root.value("subjects");
    if (!subjects.isArray()) return unreadable(QStringLiteral("the draft's subjects are not a list"));
    if (subjects.toArray().size() > maximumSubjects) return unreadable(QStringLiteral("the draft names too many subjects"));
    for (const QJsonValue& value : subjects.toArray()) {
        const QJsonObject o = value.toObject();
        const QUuid id = QUuid::fromString(o.value("id").toString());
        const auto maskPath = imagePath(o.value("mask"));
        if (id.isNull() || !maskPath || !o.value("selected").isBool()) return unreadable(QStringLiteral("a subject of the draft is damaged"));
        const DecodeResult mask = decodePhotoFile(*maskPath);
        if (!mask.ok()) return unreadable(QStringLiteral("a subject mask of the draft cannot be read: ") + mask.error);
        // The subject's bounds and hit-test grid come from its mask, as when it was found.
        std::optional<DetectedSubject> subject = subjectFromMask(mask.image.convertToFormat(QImage::Format_Grayscale8));
        if (!subject) continue;  // an empty mask: nothing to select
        subject->id = id;
        document.detectedSubjects.append(*subject);
        if (o.value("selected").toBool()) document.selectedSubjectIDs.insert(id);
    }
    result.state = State::readable;
    result.draft = EditorDraft{photo.image, std::move(document)};
    return result;
}

bool DraftFolder::setAside() const {
    if (directory_.isEmpty()) return false;
    const QString target = directory_ + QStringLiteral("-unreadable-") +
                           QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'hhmmsszzz"));
    // A folder (or a link) that cannot be moved stays as it is: nothing is deleted that was not
    // first kept elsewhere.
    return QDir().rename(directory_, target);
}

void DraftFolder::remove() const {
    if (directory_.isEmpty()) return;
    if (isLink(directory_)) {
        QFile::remove(directory_);  // the link only, never what it points to
        return;
    }
    QDir(directory_).removeRecursively();
}

}  // namespace tessivo
