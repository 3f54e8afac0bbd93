#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The integrity check of the salient-object model before it is loaded: the file's sha256 against the
// one tools/subject_model/pins holds (the set-up converts deterministically, so every good install has
// it). The sha256 found is kept beside the model ("<model>.checked", with the file's size, inode and
// change times, the same record the set-up writes), so an unchanged file is read once, not at every
// start; any write to the file changes its change time and it is read again.
#include <QString>

#include <optional>

namespace tessivo {

// What a pins file (tools/subject_model/pins, shell assignments) says of the model's package.
struct SalientModelPins {
    QString package;      // "@scope/name@version"
    qint64 packageSize = 0;  // bytes of the package tarball
    QString modelSha256;  // of the converted model
    qint64 modelSize = 0;    // bytes of the converted model
};
// None when the file cannot be read or pins no model sha256.
std::optional<SalientModelPins> readSalientModelPins(const QString& path);

// The sha256 (lower-case hex) the installed model must have: the pins file's model_sha256 when
// TESSIVO_SUBJECT_MODEL_PINS names one (another model), else the one built in. None when a named
// pins file holds none.
std::optional<QString> pinnedSalientModelSha256();

// Whether the file has the expected sha256; empty when it does, else the reason ("its sha256 is …,
// not the expected …" or why it cannot be read).
QString salientModelIntegrityProblem(const QString& path, const QString& expectedSha256);

// Whether the record beside the file says this very file was found to have the expected sha256:
// a stat and a small read, for deciding on the main thread whether the model is installed.
bool salientModelRecordedIntact(const QString& path, const QString& expectedSha256);

}  // namespace tessivo
