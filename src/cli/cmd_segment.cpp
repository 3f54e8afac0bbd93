// SPDX-License-Identifier: GPL-3.0-or-later
// tessivo-cli segment: cuts out the subject under prompt points (and an optional box) with MobileSAM
// and writes its mask, stretched over the photo, as an 8-bit grey PNG.
#include "cli.h"
#include "render/io/photo_decoding.h"
#include "segmentation/segmora/model_refs.h"
#include "segmentation/segmora/sam_session.h"

#include <QImageWriter>
#include <cmath>
#include <cstdio>
#include <optional>

namespace tessivo::cli {

namespace {

// Splits comma-separated text into finite numbers. It gives nothing back when any part fails to
// convert, is infinite or NaN, or when the count falls outside minCount to maxCount. For example,
// "3, 4" gives {3, 4}, while "3,,4" fails because the empty middle part does not convert.
std::optional<std::vector<double>> parseNumbers(const QString& text, int minCount, int maxCount) {
    std::vector<double> values;
    for (const QString& part : text.split(QLatin1Char(','))) {
        bool ok = false;
        const double v = part.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v)) return std::nullopt;
        values.push_back(v);
    }
    // The count is checked only after every part has parsed, so "1,2,3,4" asked for 2 to 3 values
    // fails here and not inside the loop.
    if (int(values.size()) < minCount || int(values.size()) > maxCount) return std::nullopt;
    return values;
}

int runSegment(const QStringList& allArgs) {
    QString photoPath, outputPath, pointsText, boxText;
    ExistingOutput existing = ExistingOutput::keep;
    // The arguments after "--" can only be the photo, so a second one there is refused just like a
    // second positional argument before it.
    const auto [args, afterOptions] = splitAtEndOfOptions(allArgs);
    for (const QString& a : afterOptions) {
        if (!photoPath.isEmpty()) return fail(QStringLiteral("unexpected argument '%1'").arg(a), 2);
        photoPath = a;
    }
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Moves `i` past the option's value so the loop does not read that value again as an
        // argument; gives nothing when the option is the last argument.
        auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        if (a == overwriteOption) {
            existing = ExistingOutput::replace;
        } else if (a == QLatin1String("--points") || a == QLatin1String("-o") || a == QLatin1String("--box")) {
            const auto v = value();
            if (!v) return fail(QStringLiteral("%1 needs a value").arg(a), 2);
            (a == QLatin1String("--points") ? pointsText : a == QLatin1String("-o") ? outputPath : boxText) = *v;
        } else if (a.startsWith(QLatin1Char('-'))) {
            return fail(QStringLiteral("unknown option '%1'").arg(a), 2);
        } else if (photoPath.isEmpty()) {
            photoPath = a;
        } else {
            return fail(QStringLiteral("unexpected argument '%1'").arg(a), 2);
        }
    }
    // The photo, the points and the output are required; the box is optional.
    if (photoPath.isEmpty() || outputPath.isEmpty() || pointsText.isEmpty())
        return fail(QStringLiteral("usage: segment PHOTO --points x,y[;x,y…] [--box x0,y0,x1,y1] -o MASK [--overwrite]"), 2);
    // The output path is checked before the photo is decoded and the model is loaded, so a bad
    // path fails quickly with exit code 2.
    if (const QString problem = outputFileProblem(outputPath); !problem.isEmpty()) return fail(problem, 2);

    std::vector<segmora::SamPoint> points;
    // Empty items are skipped, so a trailing ';' as in "10,20;" still gives one point.
    for (const QString& item : pointsText.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // x,y is a subject point; x,y,0 marks background.
        const auto v = parseNumbers(item, 2, 3);
        // A third number is cut to an int and mapped by samPointLabelFromRawValue, which may give
        // nothing; two numbers alone make a positive point.
        const auto label = v && v->size() == 3 ? segmora::samPointLabelFromRawValue(int((*v)[2])) : segmora::SamPointLabel::positive;
        // A third value that is not a whole number is refused even when it cuts to a valid label:
        // "10,20,0.5" cuts to 0, but floor(0.5) is 0, which differs from 0.5.
        if (!v || !label || (v->size() == 3 && (*v)[2] != std::floor((*v)[2])))
            return fail(QStringLiteral("bad point '%1' (expected x,y or x,y,label with label 1 or 0)").arg(item), 2);
        points.push_back({(*v)[0], (*v)[1], *label});
    }
    std::optional<segmora::SamBox> box;
    if (!boxText.isEmpty()) {
        const auto v = parseNumbers(boxText, 4, 4);
        if (!v) return fail(QStringLiteral("bad box '%1' (expected x0,y0,x1,y1)").arg(boxText), 2);
        // The box is narrowed to float, while the point coordinates stay double.
        box = segmora::SamBox{float((*v)[0]), float((*v)[1]), float((*v)[2]), float((*v)[3])};
    }

    const DecodeResult photo = decodePhotoFile(photoPath);
    if (!photo.ok()) return fail(QStringLiteral("cannot read %1").arg(photo.error));

    segmora::SamModelRef ref;
    try {
        // fromResources throws SamError when the model files are not found; the catch turns that
        // into a message that lists the folders searched.
        ref = segmora::SamModelRef::fromResources();
    } catch (const segmora::SamError&) {
        return fail(QStringLiteral("MobileSAM model files not found: put mobile_sam_encoder.pt and mobile_sam_decoder.pt "
                                   "(and optionally mobile_sam_prompt_encoder_weights.json) in one of: %1 "
                                   "(see resources/models/README.md)")
                        .arg(segmora::defaultModelDirectories().join(QStringLiteral(", "))));
    }
    try {
        segmora::SamSession session(ref, {segmora::RuntimeConfig::ComputeUnits::neuralEnginePreferred, true});
        session.setImage(photo.image);
        const segmora::SamOptions options{true, false, 0, 3};
        const segmora::SamResult result = session.predict(points, box, std::nullopt, options);
        // Only the first mask is written, and the score printed below is the first one, so the two
        // match.
        if (result.masks.empty()) return fail(QStringLiteral("the model returned no mask"));
        // The mask is stretched to the photo's size; a null image means the conversion failed.
        const QImage mask = segmora::alphaImage(result.masks.front(), photo.image.size());
        if (mask.isNull()) return fail(QStringLiteral("the model gave no mask"));
        const WrittenOutput written = writeImage(mask, outputPath, existing);
        if (!written.error.isEmpty()) return fail(written.error);
        // Prints an extra line when the mask went to a free name beside a taken one instead of the
        // name that was asked for.
        noteOtherName(outputPath, written);
        // The one line on stdout: the path written and the first score with three decimals.
        std::printf("%s score=%.3f\n", qPrintable(written.path), double(result.scores.front()));
        return 0;
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()));
    }
}

// The model folders are joined with a newline and an indent, so each folder sits on its own
// indented line of the help.
QString help() {
    return QStringLiteral("usage: tessivo-cli segment PHOTO --points x,y[;x,y…] [--box x0,y0,x1,y1] -o MASK [--overwrite]\n\n"
                          "Cuts out the subject under the points with MobileSAM and writes its mask (grey PNG, the photo's\n"
                          "size). The model files (mobile_sam_encoder.pt, mobile_sam_decoder.pt) go in one of:\n  %1\n\n")
               .arg(segmora::defaultModelDirectories().join(QStringLiteral("\n  "))) +
           optionLines({{QStringLiteral("--points P"), QStringLiteral("points in photo pixels separated by ';': x,y on the subject, x,y,0 on\n"
                                                                      "the background (x,y,1 is the same as x,y)")},
                        {QStringLiteral("--box B"), QStringLiteral("box around the subject in photo pixels: x0,y0,x1,y1")},
                        {QStringLiteral("-o MASK"), QStringLiteral("output mask image")},
                        {overwriteOption, overwriteHelp}});
}

// This static object registers "segment" during static initialisation, which is how main finds the
// command and its help.
Registration reg({QStringLiteral("segment"),
                  QStringLiteral("segment PHOTO --points x,y[;x,y…] [--box x0,y0,x1,y1] -o MASK   (MobileSAM)"), runSegment, help});

}  // namespace

}  // namespace tessivo::cli
