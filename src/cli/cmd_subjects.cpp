// SPDX-License-Identifier: GPL-3.0-or-later
// tessivo-cli subjects: finds the photo's subjects as the app does (automatic recognition at the
// app's recognition size, or the subject under a brushed stroke) and writes one 8-bit mask per
// subject at the photo's pixel size.
#include "cli.h"
#include "render/composition/image_composer.h"
#include "render/io/photo_decoding.h"
#include "segmentation/salient_model.h"
#include "segmentation/segmora/model_refs.h"
#include "segmentation/subject_recognition.h"
#include "segmentation/subject_recognizer.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <cstdio>
#include <optional>

namespace tessivo::cli {

namespace {

// The working image for automatic recognition is downscaled with this value before the recognizer
// runs.
constexpr int kAutomaticSide = 768;  // the app's automatic recognition size
// The working image for a stroke is downscaled with this larger value.
constexpr int kPromptedSide = 1024;  // the app's prompted identification size

// "x,y;x,y;…" in photo pixels.
std::optional<QList<QPointF>> parseStroke(const QString& text) {
    // Parses ';'-separated "x,y" pairs and skips empty pairs. Each pair must have exactly two
    // finite numbers. For example, "10,20;;30,40" gives two points, while "10,20,1" fails.
    QList<QPointF> points;
    for (const QString& pair : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList xy = pair.split(QLatin1Char(','));
        if (xy.size() != 2) return std::nullopt;
        bool okX = false, okY = false;
        const double x = xy[0].trimmed().toDouble(&okX), y = xy[1].trimmed().toDouble(&okY);
        if (!okX || !okY || !std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
        points << QPointF(x, y);
    }
    // A stroke made only of separators, such as ";;", has no points and is refused.
    if (points.isEmpty()) return std::nullopt;
    return points;
}

// The subject's mask stretched back over the photo, hard-edged.
QImage maskAtPhotoSize(const QImage& mask, QSize size) {
    // Converts the mask to grey and area-resizes it to the photo's size. Every pixel is then set
    // to 0 or 255 at a threshold of 128: a value of 127 becomes 0, and 128 becomes 255.
    QImage scaled = ImageComposer::resizedArea(ImageComposer::greyMask(mask), size).convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < scaled.height(); ++y) {
        uchar* row = scaled.scanLine(y);
        for (int x = 0; x < scaled.width(); ++x) row[x] = row[x] >= 128 ? 255 : 0;
    }
    return scaled;
}

int runSubjects(const QStringList& allArgs) {
    const QString usage = QStringLiteral("usage: subjects PHOTO -o DIR [--stroke x,y;x,y;...] [--engine auto|learned|classical|model] [--overwrite]");
    QString photoPath, outputDir, strokeText;
    SubjectEngineKind engineKind = SubjectEngineKind::automatic;
    ExistingOutput existing = ExistingOutput::keep;
    // This is kept apart from strokeText because an empty "--stroke ''" must still be parsed and
    // refused, not treated as no stroke at all.
    bool hasStroke = false;
    const auto [args, afterOptions] = splitAtEndOfOptions(allArgs);
    for (const QString& a : afterOptions) {
        if (!photoPath.isEmpty()) return fail(QStringLiteral("unexpected argument '%1'").arg(a), 2);
        photoPath = a;
    }
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == overwriteOption) {
            existing = ExistingOutput::replace;
        } else if (a == QLatin1String("-o") || a == QLatin1String("--stroke") || a == QLatin1String("--engine")) {
            if (i + 1 >= args.size()) return fail(QStringLiteral("%1 needs a value").arg(a), 2);
            const QString v = args[++i];
            if (a == QLatin1String("-o")) {
                outputDir = v;
            } else if (a == QLatin1String("--stroke")) {
                strokeText = v;
                hasStroke = true;
            } else {
                // Gives nothing for an unknown name, which fails with exit code 2.
                const auto kind = subjectEngineKindFromName(v);
                if (!kind) return fail(QStringLiteral("unknown engine '%1' (auto, learned, classical or model)").arg(v), 2);
                engineKind = *kind;
            }
        } else if (a.startsWith(QLatin1Char('-'))) {
            return fail(QStringLiteral("unknown option '%1'").arg(a), 2);
        } else if (photoPath.isEmpty()) {
            photoPath = a;
        } else {
            return fail(QStringLiteral("unexpected argument '%1'").arg(a), 2);
        }
    }
    if (photoPath.isEmpty() || outputDir.isEmpty()) return fail(usage, 2);
    // An existing path that is not a folder is refused before any work. A missing folder is only
    // created after a subject has been found.
    if (const QFileInfo folder(outputDir); folder.exists() && !folder.isDir())
        return fail(QStringLiteral("cannot write into %1: it is not a folder").arg(outputDir), 2);
    std::optional<QList<QPointF>> stroke;
    if (hasStroke) {
        stroke = parseStroke(strokeText);
        if (!stroke) return fail(QStringLiteral("--stroke needs points as x,y;x,y;... in photo pixels, got '%1'").arg(strokeText), 2);
    }

    const DecodeResult decoded = decodePhotoFile(photoPath);
    if (!decoded.ok()) return fail(QStringLiteral("cannot read %1").arg(decoded.error));
    // Orientation is normalised first, so stroke coordinates, bounds and mask sizes all refer to
    // the upright photo.
    const QImage photo = ImageComposer::normalizedOrientation(decoded.image);

    std::shared_ptr<ForegroundInstanceEngine> engine;
    // The model and learned engines can be missing their files, so each is checked for null. Auto
    // and classical go through makeForegroundInstanceEngine.
    if (engineKind == SubjectEngineKind::model) {
        engine = makeModelForegroundEngine();
        if (!engine) return fail(QStringLiteral("the model engine needs FastSAM-s.pt (or .torchscript) in one of: %1")
                                     .arg(segmora::defaultModelDirectories().join(QStringLiteral(", "))));
    } else if (engineKind == SubjectEngineKind::learned) {
        engine = makeLearnedForegroundEngine();
        if (!engine)
            return fail(QStringLiteral("the learned engine needs its model: %1 (tools/subject_model/install.sh puts it at %2)")
                            .arg(missingSalientModelReason(), defaultSalientModelPath()));
    } else {
        engine = makeForegroundInstanceEngine(engineKind);
    }
    // The recognizer skips MobileSAM only when classical was asked for by name and the engine is
    // classical; when auto resolves to classical, it still gets the MobileSAM session factory.
    const bool modelFree = engine->kind() == SubjectEngineKind::classical && engineKind == SubjectEngineKind::classical;
    EngineSubjectRecognizer recognizer(engine, std::make_unique<InteractiveSubjectSegmenter>(
                                                   modelFree ? InteractiveSubjectSegmenter::SessionFactory()
                                                             : InteractiveSubjectSegmenter::mobileSamFactory()));

    QList<DetectedSubject> subjects;
    std::optional<qsizetype> selected;
    if (stroke) {
        // Stroke points are divided by the photo's size and clamped to 0..1, so a point off the
        // photo lands on its edge: on a 4000×3000 photo, (5000, 1500) becomes (1.0, 0.5).
        const QImage working = ImageComposer::downscaled(kPromptedSide, photo);
        QList<QPointF> normalised;
        for (const QPointF& p : *stroke)
            normalised << QPointF(std::clamp(p.x() / photo.width(), 0.0, 1.0), std::clamp(p.y() / photo.height(), 0.0, 1.0));
        // A stroke gives at most one subject, and that subject is the one marked as selected.
        if (auto subject = recognizer.identifySubjectAtPoints(working, normalised, CancellationToken::none())) {
            subjects << *subject;
            selected = 0;
        }
    } else {
        const QImage working = ImageComposer::downscaled(kAutomaticSide, photo);
        subjects = recognizer.recognizeSubjects(working, CancellationToken::none());
        // With automatic recognition, the subject that largestSubjectIndex picks is marked as
        // selected in the output.
        selected = largestSubjectIndex(subjects);
    }
    // When nothing is found, the run fails before the output folder is created.
    if (subjects.isEmpty()) return fail(QStringLiteral("no subject found in %1").arg(photoPath));

    if (!QDir().mkpath(outputDir)) return fail(QStringLiteral("cannot create folder %1").arg(outputDir));
    const QDir dir(outputDir);
    // Mask files are numbered from 1 in the recognizer's order; the number in a file's name
    // matches its line on stdout.
    for (qsizetype i = 0; i < subjects.size(); ++i) {
        const WrittenOutput written =
            writeImage(maskAtPhotoSize(subjects[i].mask, photo.size()), dir.filePath(QStringLiteral("subject-%1.png").arg(i + 1)), existing);
        if (!written.error.isEmpty()) return fail(written.error);
        const QString name = QFileInfo(written.path).fileName();  // the name used: "subject-1-2.png" when subject-1.png was taken
        const QRectF& b = subjects[i].bounds;
        // Normalised bounds are turned into pixels: left and top are floored, while width and
        // height are rounded. On a 4000×3000 photo, bounds (0.25, 0.1, 0.5, 0.3333) give 1000,300
        // 2000x1000, since 0.3333 × 3000 = 999.9 rounds to 1000.
        const QRect px(int(std::floor(b.left() * photo.width())), int(std::floor(b.top() * photo.height())),
                       int(std::lround(b.width() * photo.width())), int(std::lround(b.height() * photo.height())));
        // `selected` is compared as an optional, so no line is marked when it is empty.
        std::printf("%s bounds %d,%d %dx%d (normalised %.4f %.4f %.4f %.4f)%s\n", qPrintable(name), px.x(), px.y(), px.width(),
                    px.height(), b.x(), b.y(), b.width(), b.height(), selected == i ? " selected" : "");
    }
    return 0;
}

// The folder and name rules given here are carried out by writeImage with `existing`.
QString help() {
    return QStringLiteral("usage: tessivo-cli subjects PHOTO -o DIR [--stroke x,y;x,y;...] [--engine auto|learned|classical|model]\n"
                          "                            [--overwrite]\n\n"
                          "Finds the subjects of a photo as the editor does and writes one 8-bit mask per subject\n"
                          "(subject-1.png, subject-2.png, ... at the photo's size), one line per subject with its bounds.\n"
                          "A mask never replaces a file of the folder unless --overwrite is given: a taken name gets a\n"
                          "free one (subject-1-2.png), which its line names. '--' ends the options.\n\n") +
           optionLines({{QStringLiteral("-o DIR"), QStringLiteral("folder for the masks (created when missing)")},
                        {QStringLiteral("--stroke POINTS"),
                         QStringLiteral("a brushed stroke in photo pixels, \"x,y;x,y;...\": only the subject under it is found")},
                        {QStringLiteral("--engine ENGINE"),
                         QStringLiteral("auto (default: learned when its model is installed, else model when FastSAM is, else classical), "
                                        "learned, classical or model")},
                        {overwriteOption, overwriteHelp}});
}

// This static object registers "subjects" during static initialisation, so main can dispatch to
// runSubjects and help.
Registration reg({QStringLiteral("subjects"),
                  QStringLiteral("subjects PHOTO -o DIR [--stroke x,y;x,y;...] [--engine auto|learned|classical|model]   (subject masks)"),
                  runSubjects, help});

}  // namespace

}  // namespace tessivo::cli
