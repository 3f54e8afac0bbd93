// SPDX-License-Identifier: GPL-3.0-or-later
// tessivo-cli render: runs a photo through the same composition the app saves; several photos, or
// folders of them, go into an output folder (render_batch.h).
//
// Options live in one table (renderOptions below): each entry names the option, says whether it
// takes a value, and applies that value to the render job. New layers (frames, stickers, caption,
// regions, subjects) add their entries to the table; parsing, errors and usage text follow.
#include "cli.h"
#include "document/enums.h"
#include "render/composition/image_composer.h"
#include "render/io/photo_decoding.h"
#include "render_decoration_options.h"
#include "render_batch.h"
#include "render_region_options.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>
#include <cstdio>
#include <optional>

namespace tessivo::cli {

namespace {

// Holds everything parse gathers: inputs, output, folder file type, overwrite choice, and the
// composition every photo is rendered with. renderPhoto only reads it, so the batch workers share
// one job.
struct RenderJob {
    // The window offset starts centred at 0.5, 0.5. --whole-photo clears it, and the cleared state
    // is how --window-offset detects that --whole-photo came first.
    RenderJob() { composition.printOffset = QPointF(0.5, 0.5); }
    QStringList inputPaths;
    QString outputPath;
    // Stays empty unless --format is given; runRender then passes "png" to the batch plan.
    QString folderFormat;  // the file type written into an output folder: "png" or "jpg"
    ExistingOutput existing = ExistingOutput::keep;
    EditorCompositionInput composition;
    // Unset means the photo keeps its decoded size.
    std::optional<int> maxSide;
    // Set by --window-offset so that a later --whole-photo can refuse. The other order is caught
    // by printOffset being empty.
    bool windowOffsetGiven = false;
};

// Applies one option's value to the job; returns an error text, empty when fine.
using OptionHandler = std::function<QString(const QString& value, RenderJob& job)>;

// One row of the option table. parse looks rows up by name, and synopsis and help list them in
// table order.
struct RenderOption {
    QString name;  // "--exposure"
    // An empty valueName makes the option a switch. parse then passes an empty value and consumes
    // no argument.
    QString valueName;  // "V"; empty for a switch
    OptionHandler apply;
    QString help;  // what the option does and its valid values, for --help
};

// Prints a warning to stderr without affecting the exit code.
void note(const QString& message) { std::fprintf(stderr, "tessivo-cli: %s\n", qPrintable(message)); }

// Accepts only finite numbers; "nan", "inf" and non-numeric text give nullopt.
std::optional<double> parseNumber(const QString& text) {
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

// An adjustment option: the value goes through PhotoAdjustments::set, which clamps to the slider's
// range; a clamped value is reported.
RenderOption adjustmentOption(const QString& name, PhotoAdjustmentKind kind) {
    // name and kind are captured by value, so each handler keeps its own copy after this function
    // returns.
    return {name, QStringLiteral("V"), [name, kind](const QString& text, RenderJob& job) -> QString {
                const auto v = parseNumber(text);
                if (!v) return QStringLiteral("%1 needs a number, got '%2'").arg(name, text);
                // set clamps the value to the slider's range. Reading it back gives the value
                // actually used: a value above the maximum reads back as the maximum.
                job.composition.adjustments.set(kind, *v);
                const double used = job.composition.adjustments.value(kind);
                // The comparison is exact, so any clamping is reported. The clamped value is still
                // applied, so this is a warning, not an error.
                if (used != *v)
                    note(QStringLiteral("%1 %2 is outside %3…%4; using %5")
                             .arg(name, text)
                             .arg(PhotoAdjustments::minimum(kind))
                             .arg(PhotoAdjustments::maximum(kind))
                             .arg(used));
                return {};
            },
            QStringLiteral("%1…%2, neutral %3")
                .arg(PhotoAdjustments::minimum(kind))
                .arg(PhotoAdjustments::maximum(kind))
                .arg(PhotoAdjustments::neutralValue(kind))};
}

// These are the names caseName gives for every case, which are the names fromCaseName is asked to
// accept for --filter.
QString filterNames() {
    QStringList names;
    for (PhotoFilter f : allCases<PhotoFilter>()) names << caseName(f);
    return names.join(QStringLiteral(", "));
}

// The table is built once, on the first call, inside a function-local static. The order of appends
// is the order of the synopsis and the help.
const QList<RenderOption>& renderOptions() {
    static const QList<RenderOption> options = [] {
        QList<RenderOption> list;
        list.append({QStringLiteral("-o"), QStringLiteral("OUTPUT"), [](const QString& v, RenderJob& job) {
                         job.outputPath = v;
                         return QString();
                     },
                     QStringLiteral("output image: PNG, or JPEG (quality 92) when the name ends in .jpg or .jpeg;\n"
                                    "a folder (an existing one, a name ending in /, or any name for several photos;\n"
                                    "made when missing) takes each photo as <name>.png")});
        list.append({overwriteOption, QString(), [](const QString&, RenderJob& job) {
                         job.existing = ExistingOutput::replace;
                         return QString();
                     },
                     overwriteHelp});
        // Matching is case-insensitive: "PNG" and "Jpg" are accepted and stored lower-case, but
        // "jpeg" is refused.
        list.append({QStringLiteral("--format"), QStringLiteral("TYPE"), [](const QString& v, RenderJob& job) -> QString {
                         const QString type = v.toLower();
                         if (type != QLatin1String("png") && type != QLatin1String("jpg")) return QStringLiteral("unknown --format '%1' (one of: png, jpg)").arg(v);
                         // Used only for an output folder. A single output file takes its format
                         // from its own name in writeImage.
                         job.folderFormat = type;
                         return {};
                     },
                     QStringLiteral("file type of the pictures written into an output folder, one of:\npng, jpg")});
        list.append({QStringLiteral("--filter"), QStringLiteral("CASE"), [](const QString& v, RenderJob& job) -> QString {
                         const auto filter = fromCaseName<PhotoFilter>(v);
                         if (!filter) return QStringLiteral("unknown filter '%1' (one of: %2)").arg(v, filterNames());
                         job.composition.filter = *filter;
                         return {};
                     },
                     QStringLiteral("film look, one of:\n") + filterNames()});
        // Adds one option per adjustment parameter, named "--" followed by its key.
        for (const AdjustmentParameter& p : adjustmentParameters())
            list.append(adjustmentOption(QStringLiteral("--") + QLatin1String(p.key), p.kind));
        list.append({QStringLiteral("--max-side"), QStringLiteral("N"), [](const QString& v, RenderJob& job) -> QString {
                         bool ok = false;
                         // toInt rejects fractions, so "800.5" is an error, as are 0 and negative
                         // numbers.
                         const int n = v.toInt(&ok);
                         if (!ok || n < 1) return QStringLiteral("--max-side needs a whole number of pixels ≥ 1, got '%1'").arg(v);
                         job.maxSide = n;
                         return {};
                     },
                     QStringLiteral("shrink the photo first so that its longer side is at most N pixels")});
        list.append({QStringLiteral("--window-offset"), QStringLiteral("X,Y"), [](const QString& v, RenderJob& job) -> QString {
                         // The value needs exactly two comma-separated parts, each a finite number
                         // in 0…1. "0.5" alone and "0.2,0.3,0.4" are both refused.
                         const QStringList parts = v.split(QLatin1Char(','));
                         const auto x = parts.size() == 2 ? parseNumber(parts[0]) : std::nullopt;
                         const auto y = parts.size() == 2 ? parseNumber(parts[1]) : std::nullopt;
                         if (!x || !y || *x < 0 || *x > 1 || *y < 0 || *y > 1)
                             return QStringLiteral("--window-offset needs two numbers 0…1 as X,Y, got '%1'").arg(v);
                         // printOffset is empty only after --whole-photo, so this catches
                         // --whole-photo given before --window-offset.
                         if (!job.composition.printOffset)
                             return QStringLiteral("--window-offset and --whole-photo cannot be used together");
                         job.composition.printOffset = QPointF(*x, *y);
                         job.windowOffsetGiven = true;
                         return {};
                     },
                     QStringLiteral("where the photo sits in the print's window when it overflows it: 0…1 on each axis, "
                                    "0,0 keeps the left or top part, 1,1 the right or bottom part; default 0.5,0.5 (centred)")});
        list.append({QStringLiteral("--whole-photo"), QString(), [](const QString&, RenderJob& job) -> QString {
                         if (job.windowOffsetGiven)
                             return QStringLiteral("--window-offset and --whole-photo cannot be used together");
                         // Clearing the offset is what makes the composition use the whole photo.
                         job.composition.printOffset.reset();
                         return {};
                     },
                     QStringLiteral("the whole photo instead of the print's window, and a frame in its portrait artwork by aspect "
                                    "fill (how documents made before prints are saved)")});
        // Layers with their own option lists apply their values to the composition.
        const auto appendLayerOptions = [&list](const QList<DecorationOption>& options) {
            // Each layer handler is captured by value and sees only the job's composition, never
            // the other job fields.
            for (const DecorationOption& o : options)
                list.append({o.name, o.valueName, [apply = o.apply](const QString& v, RenderJob& job) { return apply(v, job.composition); },
                             o.help});
        };
        // Decoration options come before region options in the table, and so also in the synopsis
        // and the help.
        appendLayerOptions(decorationOptions());
        appendLayerOptions(regionOptions());
        return list;
    }();
    return options;
}

// Builds the one-line usage from the table. -o is listed bare because it is required; every other
// option is in brackets, e.g. "render INPUT... -o OUTPUT [--overwrite] [--format TYPE] …".
QString synopsis() {
    QString text = QStringLiteral("render INPUT...");
    for (const auto& o : renderOptions()) {
        const QString item = o.valueName.isEmpty() ? o.name : o.name + QLatin1Char(' ') + o.valueName;
        text += o.name == QLatin1String("-o") ? QLatin1Char(' ') + item : QStringLiteral(" [%1]").arg(item);
    }
    return text;
}

// The help is the fixed text followed by one aligned line per table row, in table order.
QString help() {
    QList<QPair<QString, QString>> lines;
    for (const auto& o : renderOptions())
        lines.append({o.valueName.isEmpty() ? o.name : o.name + QLatin1Char(' ') + o.valueName, o.help});
    return QStringLiteral("usage: tessivo-cli render INPUT -o OUTPUT [OPTIONS]\n"
                          "       tessivo-cli render PHOTO|FOLDER... -o FOLDER [OPTIONS]\n\n"
                          "Runs a photo through the composition the app saves. Several photos, or folders of photos, are\n"
                          "rendered on all cores into the output folder as <name>.png (or .jpg with --format jpg); a photo\n"
                          "that fails is reported at the end and the exit status is 1. An input is never overwritten, and\n"
                          "another file only with --overwrite; else a taken name gets a free one (a-2.png), which is printed.\n"
                          "'--' ends the options: every argument after it is a photo.\n\n"
                          "The output is the print's photo window,\n"
                          "as the app's paper shows it: a photo between 9:16 and 16:9 keeps its whole picture; a wider\n"
                          "one (a panorama) is cut to 16:9 and a taller one to 9:16, at --window-offset. A landscape\n"
                          "photo (wider than tall) is printed landscape: with --frame it gets the frame's landscape\n"
                          "artwork (4:3), a portrait or square photo the portrait one (3:4), and the photo fills the\n"
                          "frame's window, cut to its proportions at --window-offset. Framed prints are drawn at the\n"
                          "photo's own resolution (longest side 1000 to 6000 pixels). Coordinates of regions, stickers\n"
                          "and the caption are fractions of the whole photo.\n\n"
                          "Options (--name=value works too):\n") +
           optionLines(lines);
}

// Parses the arguments into the job; returns an error text, empty when fine.
QString parse(const QStringList& allArgs, RenderJob& job) {
    // Every argument after "--" is an input photo, even one starting with "-".
    const auto [args, afterOptions] = splitAtEndOfOptions(allArgs);
    job.inputPaths << afterOptions;  // names after "--" are photos, even those starting with "-"
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Anything that does not start with "-", and a lone "-", is an input photo, so inputs and
        // options can be mixed in any order.
        if (!arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            job.inputPaths << arg;
            continue;
        }
        QString name = arg, value;
        bool inlineValue = false;
        // Only long options take "=value". "--exposure=20" splits at the first "=" into
        // "--exposure" and "20", while "-o=x" stays whole and is reported as unknown.
        if (const qsizetype eq = arg.indexOf(QLatin1Char('=')); arg.startsWith(QLatin1String("--")) && eq > 0) {
            name = arg.left(eq);
            value = arg.mid(eq + 1);
            inlineValue = true;
        }
        const auto it = std::find_if(renderOptions().begin(), renderOptions().end(), [&](const RenderOption& o) { return o.name == name; });
        if (it == renderOptions().end()) return QStringLiteral("unknown option '%1'").arg(name);
        if (!it->valueName.isEmpty() && !inlineValue) {
            if (i + 1 >= args.size()) return QStringLiteral("%1 needs a value (%2)").arg(name, it->valueName);
            value = args[++i];
        }
        // The first handler that returns an error stops parsing, and its text becomes the usage
        // error.
        if (const QString error = it->apply(value, job); !error.isEmpty()) return error;
    }
    // Both required parts are checked only after every argument is read.
    if (job.inputPaths.isEmpty()) return QStringLiteral("no input photo given");
    if (job.outputPath.isEmpty()) return QStringLiteral("no output file given (-o OUTPUT)");
    return {};
}


// Renders one photo to one file; returns the name written or an error text. Runs on any thread.
WrittenOutput renderPhoto(const RenderJob& job, const QString& inputPath, const QString& outputPath) {
    // Compared before decoding, so an input photo is never overwritten, even with --overwrite.
    if (sameFile(inputPath, outputPath)) return {{}, QStringLiteral("the output %1 is the input photo; it is never overwritten").arg(outputPath)};
    const DecodeResult decoded = decodePhotoFile(inputPath);
    if (!decoded.ok()) return {{}, decoded.error};
    QImage source = decoded.image;
    // Shrinks the photo before composing, so the whole composition runs at the smaller size.
    if (job.maxSide) source = ImageComposer::downscaled(*job.maxSide, source);
    // Each call composes a copy, so concurrent calls share only the job, which they read.
    EditorCompositionInput composition = job.composition;
    composition.source = source;
    const QImage rendered = ImageComposer::composeEditedImage(composition);
    // A null render fails only this photo; in a batch, the other photos go on.
    if (rendered.isNull()) return {{}, QStringLiteral("rendering %1 produced no image").arg(inputPath)};
    return writeImage(rendered, outputPath, job.existing);
}

// Several photos, a folder, or an output that is a folder: the output is a folder of pictures.
bool rendersIntoFolder(const RenderJob& job) {
    // Folder mode applies when there are several inputs, when the first input is a folder, when
    // the output is an existing folder, or when the output ends in "/". parse guarantees that
    // inputPaths is not empty.
    return job.inputPaths.size() > 1 || QFileInfo(job.inputPaths.first()).isDir() || QFileInfo(job.outputPath).isDir() ||
           job.outputPath.endsWith(QLatin1Char('/'));
}

int runRender(const QStringList& args) {
    RenderJob job;
    // A parse error prints the message and the synopsis generated from the table, and returns exit
    // code 2.
    if (const QString error = parse(args, job); !error.isEmpty()) {
        fail(error);
        std::fprintf(stderr, "usage: tessivo-cli %s\n", qPrintable(synopsis()));
        return 2;
    }
    if (!rendersIntoFolder(job)) {
        // A FIFO, a device or anything else that is no regular file is refused before any work.
        if (const QString problem = outputFileProblem(job.outputPath); !problem.isEmpty()) {
            fail(problem);
            return 2;
        }
        // A single photo is rendered and written directly, returning 0 or 1.
        const WrittenOutput written = renderPhoto(job, job.inputPaths.first(), job.outputPath);
        if (!written.error.isEmpty()) return fail(written.error);
        noteOtherName(job.outputPath, written);
        return 0;
    }
    // The folder is made only once there is something to put in it.
    const BatchPlan plan = planBatch(job.inputPaths, job.outputPath, job.folderFormat.isEmpty() ? QStringLiteral("png") : job.folderFormat,
                                     job.existing);
    // A planning error stops before the output folder is made.
    if (!plan.error.isEmpty()) return fail(plan.error);
    // After mkpath, the isDir check confirms that the path really is a folder before any photo is
    // written into it.
    if (!QDir().mkpath(job.outputPath) || !QFileInfo(job.outputPath).isDir())
        return fail(QStringLiteral("cannot make the output folder %1").arg(job.outputPath));
    // Every batch item goes through the same renderPhoto as a single photo, with as many running
    // at once as batchParallelism gives. runBatch's result is the exit code.
    return runBatch(plan, [&job](const BatchItem& item) { return renderPhoto(job, item.input, item.output); }, batchParallelism());
}

// synopsis() runs during static initialisation, so the option table is built at that point too.
const Registration registration({QStringLiteral("render"), synopsis(), runRender, help});

}  // namespace

}  // namespace tessivo::cli
