// SPDX-License-Identifier: GPL-3.0-or-later
// tessivo-cli outline: draws the subject outline around a mask image, as the editor does.
#include "cli.h"
#include "document/enums.h"
#include "render/composition/image_composer.h"
#include "render/outlines/outlines.h"
#include "render/io/photo_decoding.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>
#include <cmath>
#include <cstdio>

namespace tessivo::cli {

namespace {

// One synopsis string is shared by the usage errors, the help and the registration.
const char* kSynopsis = "outline MASK -o OUTPUT [--style STYLE] [--width 0..1] [--overwrite]";

// Prints the message, then the synopsis, to stderr and returns 2. The 1 that fail returns is
// dropped.
int usageError(const QString& message) {
    fail(message);
    std::fprintf(stderr, "usage: tessivo-cli %s\n", kSynopsis);
    return 2;
}

// Lists the raw value of every EditorStrokeStyle except none, which is never accepted as a style.
// The list is used in errors and in help.
QString styleNames() {
    QStringList names;
    for (EditorStrokeStyle s : allCases<EditorStrokeStyle>())
        if (s != EditorStrokeStyle::none) names << rawValue(s);
    return names.join(QStringLiteral(", "));
}


// Parses the arguments and checks the output path before decoding. It then turns the mask to grey,
// draws the outline and writes it. Usage errors return 2; other failures return 1.
int runOutline(const QStringList& allArgs) {
    QString maskPath, outputPath;
    EditorStrokeStyle style = EditorStrokeStyle::solid;
    ExistingOutput existing = ExistingOutput::keep;
    double width = 0.5;
    const auto [args, afterOptions] = splitAtEndOfOptions(allArgs);
    // Names after "--" are mask paths. Only one is allowed, counting any given among the options.
    for (const QString& arg : afterOptions) {
        if (!maskPath.isEmpty()) return usageError(QStringLiteral("more than one mask given ('%1' and '%2')").arg(maskPath, arg));
        maskPath = arg;
    }
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Takes the next argument as the option's value and moves i past it. It gives nullopt when
        // the option is the last argument.
        auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        if (arg == overwriteOption) {
            existing = ExistingOutput::replace;
        } else if (arg == QLatin1String("-o")) {
            const auto v = value();
            if (!v) return usageError(QStringLiteral("-o needs a file name"));
            outputPath = *v;
        } else if (arg == QLatin1String("--style")) {
            const auto v = value();
            if (!v) return usageError(QStringLiteral("--style needs one of: %1").arg(styleNames()));
            const auto parsed = fromRawValue<EditorStrokeStyle>(*v);
            // A name that parses to none is refused like an unknown name.
            if (!parsed || *parsed == EditorStrokeStyle::none)
                return usageError(QStringLiteral("unknown style '%1' (one of: %2)").arg(*v, styleNames()));
            style = *parsed;
        } else if (arg == QLatin1String("--width")) {
            const auto v = value();
            bool ok = false;
            // A missing value leaves ok false, so "--width" at the end gets the same message as a
            // non-number.
            const double w = v ? v->toDouble(&ok) : 0;
            if (!ok || !std::isfinite(w)) return usageError(QStringLiteral("--width needs a number from 0 to 1"));
            // A value out of range is a warning, not an error: --width 1.5 prints "using 1" and
            // draws at 1, and -0.2 draws at 0.
            if (w < 0 || w > 1)
                std::fprintf(stderr, "tessivo-cli: --width %s is outside 0…1; using %g\n", qPrintable(*v),
                             std::clamp(w, 0.0, 1.0));
            width = std::clamp(w, 0.0, 1.0);
        } else if (arg.startsWith(QLatin1Char('-')) && arg != QLatin1String("-")) {
            return usageError(QStringLiteral("unknown option '%1'").arg(arg));
        } else if (maskPath.isEmpty()) {
            maskPath = arg;
        } else {
            return usageError(QStringLiteral("more than one mask given ('%1' and '%2')").arg(maskPath, arg));
        }
    }
    if (maskPath.isEmpty()) return usageError(QStringLiteral("no mask image given"));
    if (outputPath.isEmpty()) return usageError(QStringLiteral("no output file given (-o OUTPUT)"));
    // The output is checked before the mask is decoded, so a folder or a FIFO given as -o fails
    // before any work.
    if (const QString problem = outputFileProblem(outputPath); !problem.isEmpty()) return usageError(problem);

    const DecodeResult decoded = decodePhotoFile(maskPath);
    if (!decoded.ok()) return fail(decoded.error);
    // White (≥ 128) is the subject; colour and transparent masks count as drawn over black.
    const QImage mask = ImageComposer::greyMask(decoded.image);
    // A mask under 3 pixels on either side is refused; e.g. 2 × 100 fails.
    if (mask.width() < 3 || mask.height() < 3)
        return fail(QStringLiteral("%1 is %2 × %3 pixels; an outline needs at least 3 × 3")
                        .arg(maskPath)
                        .arg(mask.width())
                        .arg(mask.height()));
    const QImage outline = renderSubjectStrokeOverlay(mask, style, width);
    // A null outline is reported as a mask with no subject.
    if (outline.isNull()) return fail(QStringLiteral("%1 has no subject (no pixel of value 128 or more)").arg(maskPath));
    // writeImage chooses the format from the output name. A taken name gets a free one unless
    // --overwrite is given.
    const WrittenOutput written = writeImage(outline, outputPath, existing);
    if (!written.error.isEmpty()) return fail(written.error);
    noteOtherName(outputPath, written);
    return 0;
}

QString help() {
    return QStringLiteral("usage: tessivo-cli %1\n\nDraws the subject outline around a mask image (white is the subject), as the "
                          "editor does.\n'--' ends the options.\n\n")
               .arg(QString::fromLatin1(kSynopsis)) +
           optionLines({{QStringLiteral("-o OUTPUT"), QStringLiteral("output image (PNG keeps the transparency)")},
                        {QStringLiteral("--style STYLE"), QStringLiteral("outline style (default solid), one of:\n") + styleNames()},
                        {QStringLiteral("--width W"), QStringLiteral("outline width from 0 to 1 (default 0.5)")},
                        {overwriteOption, overwriteHelp}});
}

// Registered under "outline" during static initialisation.
const Registration registration({QStringLiteral("outline"), QString::fromLatin1(kSynopsis), runOutline, help});

}  // namespace

}  // namespace tessivo::cli
