// SPDX-License-Identifier: GPL-3.0-or-later
// The models folders and the lookup of each model's files by resource name, with a clear error when
// a required file is missing.
#include "segmentation/segmora/model_refs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace segmora {

// The folders come in search order: the environment override replaces the app data folder rather
// than adding to it, and the install folder, found relative to the executable's directory as
// <prefix>/bin/../share/tessivo/models, is added only when an application object exists to report
// that directory.
QStringList defaultModelDirectories() {
    QStringList dirs;
    const QString overridden = qEnvironmentVariable("TESSIVO_MODELS_DIR");
    if (!overridden.isEmpty())
        dirs << overridden;
    else
        dirs << QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/models");
    if (QCoreApplication::instance())
        dirs << QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/tessivo/models"));
    return dirs;
}

// The file looked up is name, a dot, then extension; for example "mobile_sam_encoder" with "pt"
// gives "mobile_sam_encoder.pt".
std::optional<QString> findModelResource(const QString& name, const QString& extension, const QStringList& directories) {
    // Resource names are fixed by the code; a name carrying a path separator is never a resource.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.startsWith('.'))
        return std::nullopt;
    // The first folder in the list that holds the file wins, and empty folder entries are skipped.
    for (const QString& dir : directories) {
        if (dir.isEmpty()) continue;
        const QFileInfo info(QDir(dir).filePath(name + QLatin1Char('.') + extension));
        // A directory with the resource's name does not count; the path returned is absolute.
        if (info.isFile()) return info.absoluteFilePath();
    }
    return std::nullopt;
}

SamModelRef::SamModelRef(QString encoder, QString decoder, int size, std::optional<QString> weights)
    : encoderURL(std::move(encoder)), decoderURL(std::move(decoder)), inputSize(size),
      promptEncoderWeightsURL(std::move(weights)) {}

// Each file is searched for on its own, so the encoder, decoder and weights may come from
// different folders.
SamModelRef SamModelRef::fromResources(const QStringList& directories) {
    const auto encoder = findModelResource(QStringLiteral("mobile_sam_encoder"), kCompiledModelExtension, directories);
    const auto decoder = findModelResource(QStringLiteral("mobile_sam_decoder"), kCompiledModelExtension, directories);
    if (!encoder || !decoder) throw SamError::modelNotFound();
    // The weights are optional: when they are not found, the reference keeps no weights path.
    const auto weights = findModelResource(QStringLiteral("mobile_sam_prompt_encoder_weights"), QStringLiteral("json"), directories);
    return SamModelRef(*encoder, *decoder, 1024, weights);
}

Sam2ModelRef Sam2ModelRef::fromPrefix(const QString& prefix, const QStringList& directories) {
    const auto image = findModelResource(prefix + QStringLiteral("ImageEncoderFLOAT16"), kCompiledModelExtension, directories);
    const auto prompt = findModelResource(prefix + QStringLiteral("PromptEncoderFLOAT16"), kCompiledModelExtension, directories);
    const auto decoder = findModelResource(prefix + QStringLiteral("MaskDecoderFLOAT16"), kCompiledModelExtension, directories);
    // All three parts must be found; any one missing fails the whole lookup.
    if (!image || !prompt || !decoder) throw SamError::modelNotFound();
    Sam2ModelRef ref;
    ref.imageEncoderURL = *image;
    ref.promptEncoderURL = *prompt;
    ref.maskDecoderURL = *decoder;
    ref.inputSize = 1024;
    return ref;
}

Sam2ModelRef Sam2ModelRef::fromResources(const QStringList& directories) {
    return fromPrefix(QStringLiteral("SAM2Tiny"), directories);
}

FastSamModelRef FastSamModelRef::fromResource(const QString& name, const QStringList& directories) {
    auto path = findModelResource(name, kCompiledModelExtension, directories);
    // Every folder is searched for the compiled form before any folder is searched for the package
    // form, so a ".pt" in a later folder wins over a ".torchscript" in an earlier one.
    if (!path) path = findModelResource(name, kPackageModelExtension, directories);
    if (!path) throw SamError::modelNotFound();
    return FastSamModelRef{*path};
}

}  // namespace segmora
