// tessivo-cli render: runs a photo through the same composition the app saves.
//
// Options live in one table (renderOptions below): each entry names the option, says whether it
// takes a value, and applies that value to the render job. New layers (frames, stickers, caption,
// regions, subjects) add their entries to the table; parsing, errors and usage text follow.
#include "cli.h"
#include "document/enums.h"
#include "render/composition/image_composer.h"
#include "render/io/photo_decoding.h"
#include "render_decoration_options.h"
#include "render_region_options.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>
#include <cstdio>
#include <optional>

namespace tessivo::cli {

namespace {

struct RenderJob {
    RenderJob() { composition.printOffset = QPointF(0.5, 0.5); }
    QString inputPath;
    QString outputPath;
    EditorCompositionInput composition;
    std::optional<int> maxSide;
    bool windowOffsetGiven = false;
};

// Applies one option's value to the job; returns an error text, empty when fine.
using OptionHandler = std::function<QString(const QString& value, RenderJob& job)>;

struct RenderOption {
    QString name;  // "--exposure"
    QString valueName;  // "V"; empty for a switch
    OptionHandler apply;
    QString help;  // what the option does and its valid values, for --help
};

void note(const QString& message) { std::fprintf(stderr, "tessivo-cli: %s\n", qPrintable(message)); }

std::optional<double> parseNumber(const QString& text) {
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

// An adjustment option: the value goes through PhotoAdjustments::set, which clamps to the slider's
// range; a clamped value is reported.
RenderOption adjustmentOption(const QString& name, PhotoAdjustmentKind kind) {
    return {name, QStringLiteral("V"), [name, kind](const QString& text, RenderJob& job) -> QString {
                const auto v = parseNumber(text);
                if (!v) return QStringLiteral("%1 needs a number, got '%2'").arg(name, text);
                job.composition.adjustments.set(kind, *v);
                const double used = job.composition.adjustments.value(kind);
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

QString filterNames() {
    QStringList names;
    for (PhotoFilter f : allCases<PhotoFilter>()) names << caseName(f);
    return names.join(QStringLiteral(", "));
}

const QList<RenderOption>& renderOptions() {
    static const QList<RenderOption> options = [] {
        QList<RenderOption> list;
        list.append({QStringLiteral("-o"), QStringLiteral("OUTPUT"), [](const QString& v, RenderJob& job) {
                         job.outputPath = v;
                         return QString();
                     },
                     QStringLiteral("output image: PNG, or JPEG (quality 92) when the name ends in .jpg or .jpeg")});
        list.append({QStringLiteral("--filter"), QStringLiteral("CASE"), [](const QString& v, RenderJob& job) -> QString {
                         const auto filter = fromCaseName<PhotoFilter>(v);
                         if (!filter) return QStringLiteral("unknown filter '%1' (one of: %2)").arg(v, filterNames());
                         job.composition.filter = *filter;
                         return {};
                     },
                     QStringLiteral("film look, one of:\n") + filterNames()});
        for (const AdjustmentParameter& p : adjustmentParameters())
            list.append(adjustmentOption(QStringLiteral("--") + QLatin1String(p.key), p.kind));
        list.append({QStringLiteral("--max-side"), QStringLiteral("N"), [](const QString& v, RenderJob& job) -> QString {
                         bool ok = false;
                         const int n = v.toInt(&ok);
                         if (!ok || n < 1) return QStringLiteral("--max-side needs a whole number of pixels ≥ 1, got '%1'").arg(v);
                         job.maxSide = n;
                         return {};
                     },
                     QStringLiteral("shrink the photo first so that its longer side is at most N pixels")});
        list.append({QStringLiteral("--window-offset"), QStringLiteral("X,Y"), [](const QString& v, RenderJob& job) -> QString {
                         const QStringList parts = v.split(QLatin1Char(','));
                         const auto x = parts.size() == 2 ? parseNumber(parts[0]) : std::nullopt;
                         const auto y = parts.size() == 2 ? parseNumber(parts[1]) : std::nullopt;
                         if (!x || !y || *x < 0 || *x > 1 || *y < 0 || *y > 1)
                             return QStringLiteral("--window-offset needs two numbers 0…1 as X,Y, got '%1'").arg(v);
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
                         job.composition.printOffset.reset();
                         return {};
                     },
                     QStringLiteral("the whole photo instead of the print's window, and a frame in its portrait artwork by aspect "
                                    "fill (how documents made before prints are saved)")});
        // Layers with their own option lists apply their values to the composition.
        const auto appendLayerOptions = [&list](const QList<DecorationOption>& options) {
            for (const DecorationOption& o : options)
                list.append({o.name, o.valueName, [apply = o.apply](const QString& v, RenderJob& job) { return apply(v, job.composition); },
                             o.help});
        };
        appendLayerOptions(decorationOptions());
        appendLayerOptions(regionOptions());
        return list;
    }();
    return options;
}

QString synopsis() {
    QString text = QStringLiteral("render INPUT");
    for (const auto& o : renderOptions()) {
        const QString item = o.valueName.isEmpty() ? o.name : o.name + QLatin1Char(' ') + o.valueName;
        text += o.name == QLatin1String("-o") ? QLatin1Char(' ') + item : QStringLiteral(" [%1]").arg(item);
    }
    return text;
}

QString help() {
    QList<QPair<QString, QString>> lines;
    for (const auto& o : renderOptions())
        lines.append({o.valueName.isEmpty() ? o.name : o.name + QLatin1Char(' ') + o.valueName, o.help});
    return QStringLiteral("usage: tessivo-cli render INPUT -o OUTPUT [OPTIONS]\n\n"
                          "Runs a photo through the composition the app saves. The output is the print's photo window,\n"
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
QString parse(const QStringList& args, RenderJob& job) {
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (!arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            if (!job.inputPath.isEmpty()) return QStringLiteral("more than one input given ('%1' and '%2')").arg(job.inputPath, arg);
            job.inputPath = arg;
            continue;
        }
        QString name = arg, value;
        bool inlineValue = false;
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
        if (const QString error = it->apply(value, job); !error.isEmpty()) return error;
    }
    if (job.inputPath.isEmpty()) return QStringLiteral("no input photo given");
    if (job.outputPath.isEmpty()) return QStringLiteral("no output file given (-o OUTPUT)");
    return {};
}


int runRender(const QStringList& args) {
    RenderJob job;
    if (const QString error = parse(args, job); !error.isEmpty()) {
        fail(error);
        std::fprintf(stderr, "usage: tessivo-cli %s\n", qPrintable(synopsis()));
        return 2;
    }
    const DecodeResult decoded = decodePhotoFile(job.inputPath);
    if (!decoded.ok()) return fail(decoded.error);
    QImage source = decoded.image;
    if (job.maxSide) source = ImageComposer::downscaled(*job.maxSide, source);
    job.composition.source = source;
    const QImage rendered = ImageComposer::composeEditedImage(job.composition);
    if (rendered.isNull()) return fail(QStringLiteral("rendering %1 produced no image").arg(job.inputPath));
    if (const QString error = writeImage(rendered, job.outputPath); !error.isEmpty()) return fail(error);
    return 0;
}

const Registration registration({QStringLiteral("render"), synopsis(), runRender, help});

}  // namespace

}  // namespace tessivo::cli
