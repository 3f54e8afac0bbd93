// SPDX-License-Identifier: GPL-3.0-or-later
// tessivo-cli instances: finds every object in a photo with FastSAM and writes one grey mask per
// instance (stretched over the photo), the colour overlay and an index with boxes and scores.
#include "cli.h"
#include "render/io/photo_decoding.h"
#include "segmentation/segmora/fast_sam_session.h"
#include "segmentation/segmora/model_refs.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFileInfo>
#include <cmath>
#include <cstdio>
#include <optional>

namespace tessivo::cli {

namespace {

// Resource names tried in order (the standard exports of the two published sizes).
const QStringList kDetectorNames{QStringLiteral("FastSAM-s"), QStringLiteral("FastSAM-x"), QStringLiteral("FastSAM")};

// Parses the arguments, decodes the photo, loads the first FastSAM model that can be found, and
// then writes the masks, the overlay and the index. Usage errors return 2; failures at run time
// return 1.
int runInstances(const QStringList& allArgs) {
    QString photoPath, outputDir;
    segmora::FastSamSession::Options options;
    ExistingOutput existing = ExistingOutput::keep;
    // Names after "--" fill the photo first. After that, a bare argument in the options part
    // counts as a second photo and is refused.
    const auto [args, afterOptions] = splitAtEndOfOptions(allArgs);
    for (const QString& a : afterOptions) {
        // Only one photo is allowed. A second name after "--" is a usage error with exit code 2.
        if (!photoPath.isEmpty()) return fail(QStringLiteral("unexpected argument '%1'").arg(a), 2);
        photoPath = a;
    }
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == overwriteOption) {
            existing = ExistingOutput::replace;
        } else if (a == QLatin1String("-o") || a == QLatin1String("--confidence") || a == QLatin1String("--iou") ||
            a == QLatin1String("--max")) {
            // A value option at the end of the list has nothing to take, so it fails with code 2
            // instead of reading past the list.
            if (i + 1 >= args.size()) return fail(QStringLiteral("%1 needs a value").arg(a), 2);
            const QString v = args[++i];
            if (a == QLatin1String("-o")) {
                outputDir = v;
                continue;
            }
            bool ok = false;
            const double number = v.toDouble(&ok);
            // NaN and infinities are refused, so every threshold gets a finite number. The ranges
            // of --confidence and --iou are not checked here.
            if (!ok || !std::isfinite(number)) return fail(QStringLiteral("%1 needs a number, got '%2'").arg(a, v), 2);
            // --confidence and --iou are passed on as float unclamped. --max is clamped to 0…1000
            // and then truncated: 2500 gives 1000, -3 gives 0 and 7.9 gives 7.
            if (a == QLatin1String("--confidence")) options.confidenceThreshold = float(number);
            else if (a == QLatin1String("--iou")) options.iouThreshold = float(number);
            else options.maxInstances = int(std::clamp(number, 0.0, 1000.0));
        } else if (a.startsWith(QLatin1Char('-'))) {
            return fail(QStringLiteral("unknown option '%1'").arg(a), 2);
        } else if (photoPath.isEmpty()) {
            photoPath = a;
        } else {
            return fail(QStringLiteral("unexpected argument '%1'").arg(a), 2);
        }
    }
    // Both the photo and -o are checked only after every argument is read, so their order on the
    // command line does not matter.
    if (photoPath.isEmpty() || outputDir.isEmpty())
        return fail(QStringLiteral("usage: instances PHOTO -o DIR [--confidence C] [--iou T] [--max N]"), 2);

    // The photo is decoded before the model is looked up, so an unreadable photo fails without
    // loading anything.
    const DecodeResult photo = decodePhotoFile(photoPath);
    if (!photo.ok()) return fail(QStringLiteral("cannot read %1").arg(photo.error));

    // Each name in kDetectorNames is tried in order. A SamError moves on to the next name; the
    // first that loads is used.
    std::optional<segmora::FastSamModelRef> ref;
    for (const QString& name : kDetectorNames) {
        try {
            ref = segmora::FastSamModelRef::fromResource(name);
            break;
        } catch (const segmora::SamError&) {
        }
    }
    // When no model is found, the message lists the folders that defaultModelDirectories returns.
    if (!ref)
        return fail(QStringLiteral("FastSAM model file not found: put FastSAM-s.pt or FastSAM-s.torchscript in one of: %1 "
                                   "(see resources/models/README.md)")
                        .arg(segmora::defaultModelDirectories().join(QStringLiteral(", "))));
    // QDir only holds the path here; it is used later to build file names inside the folder.
    const QDir dir(outputDir);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(outputDir)) return fail(QStringLiteral("cannot create folder %1").arg(outputDir));

    try {
        // The session detects on the photo before instances and overlayImage are asked. Both of
        // those are given the same options.
        segmora::FastSamSession session(*ref);
        session.detect(photo.image);
        const auto instances = session.instances(options);
        // Each file goes to a free name unless --overwrite; the index names the files as written.
        const auto write = [&](const QImage& image, const QString& name) -> std::optional<QString> {
            // A null image becomes an error instead of a file. fail prints the error, and nullopt
            // tells the caller to stop with exit code 1.
            const WrittenOutput written = image.isNull() ? WrittenOutput{{}, QStringLiteral("cannot write %1: no image").arg(dir.filePath(name))}
                                                         : writeImage(image, dir.filePath(name), existing);
            if (!written.error.isEmpty()) {
                fail(written.error);
                return std::nullopt;
            }
            // This prints only when the file went to another name than the one asked for.
            noteOtherName(dir.filePath(name), written);
            // The index records only the file name as written, e.g. "instance_000-2.png" when
            // instance_000.png was taken.
            return QFileInfo(written.path).fileName();
        };
        QJsonArray index;
        // Masks are numbered in the order instances returns them, so k is both the file's number
        // and its place in the index.
        for (size_t k = 0; k < instances.size(); ++k) {
            const auto& instance = instances[k];
            // alphaImage stretches the mask to the photo's size. The number is zero-padded to
            // three digits: k = 7 gives instance_007.png, while k = 1234 gives instance_1234.png.
            const auto name = write(segmora::alphaImage(instance.mask, photo.image.size()), QStringLiteral("instance_%1.png").arg(k, 3, 10, QLatin1Char('0')));
            // The first failed write stops the command. Files already written stay, and no index
            // is written.
            if (!name) return 1;
            index.append(QJsonObject{{"mask", *name},
                                     {"score", double(instance.score)},
                                     {"box", QJsonArray{instance.box.x0, instance.box.y0, instance.box.x1, instance.box.y1}}});
        }
        // When overlayImage returns nothing, no overlay file is written.
        if (const auto overlay = session.overlayImage(options)) {
            // The overlay is stretched to the photo's exact size, ignoring aspect ratio, as the
            // masks are.
            const QImage scaled = overlay->scaled(photo.image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            if (!write(scaled, QStringLiteral("overlay.png"))) return 1;
        }
        const QString indexPath = dir.filePath(QStringLiteral("instances.json"));
        // The index goes through writeOutputFile, so it too gets a free name unless --overwrite is
        // given.
        const WrittenOutput written = writeOutputFile(QJsonDocument(index).toJson(), indexPath, existing);
        if (!written.error.isEmpty()) return fail(written.error);
        noteOtherName(indexPath, written);
        // The count is the number of instances found. The folder is printed as given to -o.
        std::printf("%d instances in %s\n", int(instances.size()), qPrintable(outputDir));
        return 0;
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()));
    }
}

// A default-built Options supplies the defaults, so the help shows the values the session uses
// when no option is given.
QString help() {
    const segmora::FastSamSession::Options defaults;
    return QStringLiteral("usage: tessivo-cli instances PHOTO -o DIR [--confidence C] [--iou T] [--max N] [--overwrite]\n\n"
                          "Finds every object in the photo with FastSAM and writes instance_NNN.png masks, overlay.png\n"
                          "and instances.json into DIR. The model file (FastSAM-s.pt or .torchscript) goes in one of:\n  %1\n\n")
               .arg(segmora::defaultModelDirectories().join(QStringLiteral("\n  "))) +
           optionLines({{QStringLiteral("-o DIR"), QStringLiteral("output folder (made when missing)")},
                        {QStringLiteral("--confidence C"), QStringLiteral("lowest score kept, 0…1 (default %1)").arg(defaults.confidenceThreshold)},
                        {QStringLiteral("--iou T"), QStringLiteral("overlap above which the weaker of two instances goes, 0…1 (default %1)")
                                                        .arg(defaults.iouThreshold)},
                        {QStringLiteral("--max N"), QStringLiteral("most instances kept, 0…1000 (default %1)").arg(defaults.maxInstances)},
                        {overwriteOption, overwriteHelp}});
}

// The static Registration adds the command to commands() when this file's statics are initialised.
Registration reg({QStringLiteral("instances"),
                  QStringLiteral("instances PHOTO -o DIR [--confidence C] [--iou T] [--max N]   (FastSAM)"), runInstances, help});

}  // namespace

}  // namespace tessivo::cli
