// SPDX-License-Identifier: GPL-3.0-or-later
// The salient-object model's sha256 check, with the record of the last check kept beside the file.
#include "salient_model_check.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <sys/stat.h>

#ifndef TESSIVO_SUBJECT_MODEL_SHA256
#define TESSIVO_SUBJECT_MODEL_SHA256 ""
#endif

namespace tessivo {

namespace {

// Size, inode, modification and change time: what `stat -c '%s %i %.9Y %.9Z'` prints.
std::optional<QString> fileIdentity(const QString& path) {
    // Zero-initialised so every field has a value before stat fills it in.
    struct stat st {};
    // A failed stat or anything other than a regular file, such as a directory, gives no identity,
    // which the callers report as "not a readable file" or as not intact.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    // The fields are separated by single spaces, and each time keeps nine nanosecond digits. For
    // example, size 10, inode 7 and both times 3 s 5 ns give "10 7 3.000000005 3.000000005". The
    // record is matched against this exact string, so a change in size, inode or either time makes
    // an older record useless.
    return QString::asprintf("%lld %llu %lld.%09ld %lld.%09ld", static_cast<long long>(st.st_size), static_cast<unsigned long long>(st.st_ino),
                             static_cast<long long>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec, static_cast<long long>(st.st_ctim.tv_sec),
                             st.st_ctim.tv_nsec);
}

// The record sits beside the model, so it can only be written when the model's folder is writable.
QString recordPath(const QString& path) { return path + QStringLiteral(".checked"); }

// The sha256 the record holds for this very file, if it holds one.
std::optional<QString> recordedSha256(const QString& path, const QString& identity) {
    QFile record(recordPath(path));
    if (!record.open(QIODevice::ReadOnly)) return std::nullopt;
    // At most 512 bytes are read. Trimming removes the trailing newline the writer adds.
    const QString line = QString::fromLatin1(record.read(512)).trimmed();
    const qsizetype space = line.indexOf(QLatin1Char(' '));
    // The first space must be at index 64, the length of a hex sha256, and the rest must equal the
    // current identity. A record left by a replaced or rewritten file is therefore ignored and the
    // model is hashed again.
    if (space != 64 || line.mid(space + 1) != identity) return std::nullopt;
    return line.left(space);
}

}  // namespace

std::optional<SalientModelPins> readSalientModelPins(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // Matches one `name=value` or `name="value"` line at a time. MultilineOption makes ^ and $
    // work per line, unknown names are skipped, and a name given twice keeps its last value.
    static const QRegularExpression assignment(QStringLiteral(R"re(^([a-z0-9_]+)="?([^"\n]*)"?\s*$)re"), QRegularExpression::MultilineOption);
    SalientModelPins pins;
    // Only the first 64 KiB of the pins file is examined.
    for (const QRegularExpressionMatch& m : assignment.globalMatch(QString::fromUtf8(file.read(64 * 1024)))) {
        const QString key = m.captured(1), value = m.captured(2);
        if (key == QLatin1String("package")) pins.package = value;
        else if (key == QLatin1String("package_size")) pins.packageSize = value.toLongLong();
        else if (key == QLatin1String("model_sha256")) pins.modelSha256 = value;
        else if (key == QLatin1String("model_size")) pins.modelSize = value.toLongLong();
    }
    static const QRegularExpression sha256(QStringLiteral("^[0-9a-f]{64}$"));
    // The model hash must be exactly 64 lower-case hex digits; an upper-case or absent hash gives
    // none. The other fields may be absent and keep their zero defaults.
    if (!sha256.match(pins.modelSha256).hasMatch()) return std::nullopt;
    return pins;
}

std::optional<QString> pinnedSalientModelSha256() {
    const QString pins = qEnvironmentVariable("TESSIVO_SUBJECT_MODEL_PINS");
    // Without the environment variable, the hash compiled into the build is used.
    if (pins.isEmpty()) return QStringLiteral(TESSIVO_SUBJECT_MODEL_SHA256);
    if (const auto read = readSalientModelPins(pins)) return read->modelSha256;
    return std::nullopt;
}

bool salientModelRecordedIntact(const QString& path, const QString& expectedSha256) {
    const std::optional<QString> identity = fileIdentity(path);
    // False when the file has no identity, when there is no record matching that identity, or when
    // the recorded hash differs from the expected one.
    return identity && recordedSha256(path, *identity) == expectedSha256;
}

QString salientModelIntegrityProblem(const QString& path, const QString& expectedSha256) {
    const std::optional<QString> identity = fileIdentity(path);
    if (!identity) return QStringLiteral("it is not a readable file");
    QString found;
    // A record matching the file's current identity supplies the hash without reading the model.
    if (const auto recorded = recordedSha256(path, *identity)) {
        found = *recorded;
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("it cannot be read (%1)").arg(file.errorString());
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // addData returns false when reading the device fails part-way.
        if (!hash.addData(&file)) return QStringLiteral("it cannot be read (%1)").arg(file.errorString());
        found = QString::fromLatin1(hash.result().toHex());
        // Kept for the next start when the folder is writable; a check that cannot be kept is simply
        // made again next time.
        if (fileIdentity(path) == identity) {
            // The identity is taken again after hashing. The record is only written if the file
            // did not change during the read, so a hash is never paired with a newer file's
            // identity.
            QSaveFile record(recordPath(path));
            if (record.open(QIODevice::WriteOnly)) {
                // Written as "<64 hex> <identity>\n", the layout that recordedSha256 parses back.
                record.write((found + QLatin1Char(' ') + *identity + QLatin1Char('\n')).toLatin1());
                // QSaveFile writes to a temporary file and replaces the record only on commit, so
                // a reader never sees half a line. A failed open or commit just leaves no record.
                record.commit();
            }
        }
    }
    // An empty string is the "no problem" result.
    if (found == expectedSha256) return {};
    return QStringLiteral("its sha256 is %1, not the expected %2 (the file is damaged or not the published model)").arg(found, expectedSha256);
}

}  // namespace tessivo
