// SPDX-License-Identifier: GPL-3.0-or-later
// Subject evaluation: runs `tessivo-cli subjects` with each engine over a folder of photos (NAME.jpg
// or NAME.png, see fetch_photos.sh) and prints, per photo and engine and as medians per engine, the
// IoU of the subject the app would select and of the subject found from a short stroke across the
// true subject (through its deepest point, over the middle half of the subject's width on that row).
// The truth is drawn by hand (outlines.json beside this file: polygons, ellipses and holes), or an exact
// alpha matte in the folder; no engine under test made it. --overlays DIR writes each photo with its
// truth outlined, to check the outlines by eye, and per engine where its selected and stroked subjects
// differ from the truth (NAME-ENGINE-selected.png, NAME-ENGINE-stroke.png).
// --json FILE writes the medians for bench/run, and per engine how many photos with one subject got a
// selected subject that is a small part of it (IoU under 0.3); a photo whose truth says
// "severalSubjects" (a busy table of objects) is left out of that count, not of the medians.
//   subject_eval [--cli PATH] [--engine ENGINE[,ENGINE...]] [--outlines FILE] [--overlays DIR] [--json FILE] DIR
//   (engines default to classical,learned; outlines to the outlines.json beside this source)
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

struct Run {
    bool ok = false;
    QString selectedFile;  // the mask the app would select
    QString error;
    double milliseconds = 0;
};

Run runCli(const QString& cli, const QStringList& args, const QString& outDir) {
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(cli, QStringList{QStringLiteral("subjects")} + args + QStringList{QStringLiteral("-o"), outDir});
    Run run;
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit) {
        run.error = QStringLiteral("did not finish");
        return run;
    }
    run.milliseconds = double(timer.elapsed());
    if (process.exitCode() != 0) {
        run.error = QString::fromUtf8(process.readAllStandardError()).trimmed();
        return run;
    }
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.endsWith(QLatin1String(" selected"))) run.selectedFile = QDir(outDir).filePath(line.section(QLatin1Char(' '), 0, 0));
    run.ok = !run.selectedFile.isEmpty();
    if (!run.ok) run.error = QStringLiteral("no selected subject printed");
    return run;
}

cv::Mat binary(const QImage& image) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    cv::Mat m(grey.height(), grey.width(), CV_8U);
    for (int y = 0; y < grey.height(); ++y) std::memcpy(m.ptr(y), grey.constScanLine(y), size_t(grey.width()));
    return m >= 128;
}

double iou(const cv::Mat& truth, const QString& maskFile) {
    const QImage found(maskFile);
    if (found.isNull() || found.width() != truth.cols || found.height() != truth.rows) return 0;
    const cv::Mat f = binary(found);
    const int either = cv::countNonZero(truth | f);
    return either ? double(cv::countNonZero(truth & f)) / either : 0;
}

// A short horizontal stroke across the true subject, in photo pixels.
QString strokeAcross(const cv::Mat& truth) {
    cv::Mat distance;
    cv::distanceTransform(truth, distance, cv::DIST_L2, 5);
    cv::Point deepest;
    cv::minMaxLoc(distance, nullptr, nullptr, nullptr, &deepest);
    const uchar* row = truth.ptr<uchar>(deepest.y);
    int left = deepest.x, right = deepest.x;
    while (left > 0 && row[left - 1]) --left;
    while (right + 1 < truth.cols && row[right + 1]) ++right;
    const double half = 0.25 * (right - left);
    QStringList points;
    for (int i = 0; i < 12; ++i) {
        const double x = deepest.x - half + 2 * half * i / 11.0;
        points << QStringLiteral("%1,%2").arg(x, 0, 'f', 1).arg(deepest.y);
    }
    return points.join(QLatin1Char(';'));
}

// The hand-drawn truth of one photo at its pixel size: the union of its polygons and ellipses less its holes, or
// its alpha matte (a file in the photo folder) at 0.5.
cv::Mat truthOf(const QJsonObject& outline, const QDir& photos, cv::Size size) {
    if (outline.contains(QLatin1String("matte"))) {
        const QImage matte(photos.filePath(outline.value(QLatin1String("matte")).toString()));
        if (matte.isNull() || matte.size() != QSize(size.width, size.height)) return {};
        return binary(matte);
    }
    cv::Mat truth = cv::Mat::zeros(size, CV_8U);
    const auto fill = [&](const QString& key, const cv::Scalar& value) {
        for (const QJsonValue& polygon : outline.value(key).toArray()) {
            std::vector<cv::Point> points;
            for (const QJsonValue& p : polygon.toArray())
                points.emplace_back(int(std::lround(p.toArray().at(0).toDouble() * (size.width - 1))),
                                    int(std::lround(p.toArray().at(1).toDouble() * (size.height - 1))));
            cv::fillPoly(truth, std::vector<std::vector<cv::Point>>{points}, value, cv::LINE_8);
        }
    };
    fill(QStringLiteral("polygons"), cv::Scalar(255));
    for (const QJsonValue& e : outline.value(QLatin1String("ellipses")).toArray()) {
        const QJsonArray v = e.toArray();
        cv::ellipse(truth, cv::Point(int(v.at(0).toDouble() * size.width), int(v.at(1).toDouble() * size.height)),
                    cv::Size(int(v.at(2).toDouble() * size.width), int(v.at(3).toDouble() * size.height)), 0, 0, 360, cv::Scalar(255),
                    cv::FILLED);
    }
    // Holes are background seen through the subject (a gap between a fork's tubes): cut out after the union.
    fill(QStringLiteral("holes"), cv::Scalar(0));
    return truth;
}

// The photo with its truth outlined in green. With a found mask, what the mask misses of the truth is
// tinted green and what it adds to it magenta.
void writeOverlay(const QString& photo, const cv::Mat& truth, const QString& file, const QString& foundFile = {}) {
    QImage image = QImage(photo).convertToFormat(QImage::Format_RGB32);
    cv::Mat view(image.height(), image.width(), CV_8UC4, image.bits(), size_t(image.bytesPerLine()));
    if (!foundFile.isEmpty()) {
        const QImage foundImage(foundFile);
        if (!foundImage.isNull() && foundImage.size() == image.size()) {
            const cv::Mat found = binary(foundImage);
            const auto tint = [&](const cv::Mat& where, const cv::Scalar& colour) {
                cv::Mat blended;
                cv::addWeighted(view, 0.45, cv::Mat(view.size(), view.type(), colour), 0.55, 0, blended);
                blended.copyTo(view, where);
            };
            tint(truth & ~found, cv::Scalar(0, 255, 0, 255));
            tint(found & ~truth, cv::Scalar(255, 0, 255, 255));
        }
    }
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(truth.clone(), contours, cv::RETR_LIST, cv::CHAIN_APPROX_NONE);
    cv::drawContours(view, contours, -1, cv::Scalar(0, 255, 0, 255), std::max(1, image.width() / 300));
    image.save(file);
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const char* usage =
        "usage: subject_eval [--cli PATH] [--engine ENGINE[,ENGINE...]] [--outlines FILE] [--overlays DIR] [--json FILE] DIR\n"
        "       (engines: auto, learned, classical, model; none: only the truth's overlays)\n";
    QString cli = QStringLiteral(TESSIVO_CLI_PATH), engineList = QStringLiteral("classical,learned"), dirPath,
            outlinesPath = QStringLiteral(TESSIVO_SUBJECT_OUTLINES), overlays, jsonPath;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        QString* value = a == QLatin1String("--cli")        ? &cli
                         : a == QLatin1String("--engine")   ? &engineList
                         : a == QLatin1String("--outlines") ? &outlinesPath
                         : a == QLatin1String("--overlays") ? &overlays
                         : a == QLatin1String("--json")     ? &jsonPath
                                                            : nullptr;
        if (value && i + 1 < args.size())
            *value = args[++i];
        else if (!a.startsWith(QLatin1Char('-')) && dirPath.isEmpty())
            dirPath = a;
        else {
            std::fprintf(stderr, "%s", usage);
            return 2;
        }
    }
    // "none" writes the truth's overlays only, to check the outlines without running any engine.
    const QStringList engines = engineList == QLatin1String("none") ? QStringList() : engineList.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (dirPath.isEmpty() || (engines.isEmpty() && engineList != QLatin1String("none"))) {
        std::fprintf(stderr, "%s", usage);
        return 2;
    }
    QFile outlinesFile(outlinesPath);
    if (!outlinesFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "subject_eval: cannot read %s\n", qPrintable(outlinesPath));
        return 1;
    }
    const QJsonObject outlines = QJsonDocument::fromJson(outlinesFile.readAll()).object();
    const QDir dir(dirPath);
    if (!overlays.isEmpty()) QDir().mkpath(overlays);
    QTemporaryDir scratch;
    struct Scores {
        std::vector<double> selected, stroke, autoMs, strokeMs;
        int smallParts = 0;   // photos with one subject whose selected subject has an IoU under 0.3
        int answered = 0;     // runs that gave a subject
        QString lastError;
    };
    std::vector<Scores> scores(size_t(engines.size()));
    std::printf("%-12s %-10s %9s %9s %10s %10s\n", "photo", "engine", "selected", "stroke", "auto ms", "stroke ms");
    for (auto it = outlines.constBegin(); it != outlines.constEnd(); ++it) {
        const QString name = it.key();
        if (name.startsWith(QLatin1Char('_'))) continue;
        QString photo;
        for (const char* ext : {".jpg", ".png", ".jpeg"})
            if (dir.exists(name + QLatin1String(ext))) photo = dir.filePath(name + QLatin1String(ext));
        if (photo.isEmpty()) {
            std::printf("%-12s missing from %s (see fetch_photos.sh)\n", qPrintable(name), qPrintable(dirPath));
            continue;
        }
        const QImage image(photo);
        const cv::Mat truth = truthOf(it.value().toObject(), dir, cv::Size(image.width(), image.height()));
        if (truth.empty() || cv::countNonZero(truth) == 0) {
            std::printf("%-12s has no usable truth\n", qPrintable(name));
            continue;
        }
        if (!overlays.isEmpty()) writeOverlay(photo, truth, QDir(overlays).filePath(name + QLatin1String(".png")));
        for (qsizetype e = 0; e < engines.size(); ++e) {
            const QString& engine = engines[e];
            const QString out = scratch.filePath(name + QLatin1Char('/') + engine);
            const Run automatic = runCli(cli, {photo, QStringLiteral("--engine"), engine}, out + QLatin1String("/auto"));
            const Run stroked = runCli(cli, {photo, QStringLiteral("--engine"), engine, QStringLiteral("--stroke"), strokeAcross(truth)},
                                       out + QLatin1String("/stroke"));
            const double a = automatic.ok ? iou(truth, automatic.selectedFile) : 0;
            const double s = stroked.ok ? iou(truth, stroked.selectedFile) : 0;
            if (!overlays.isEmpty()) {
                const QString base = QDir(overlays).filePath(name + QLatin1Char('-') + engine);
                if (automatic.ok) writeOverlay(photo, truth, base + QLatin1String("-selected.png"), automatic.selectedFile);
                if (stroked.ok) writeOverlay(photo, truth, base + QLatin1String("-stroke.png"), stroked.selectedFile);
            }
            Scores& sc = scores[size_t(e)];
            if (a < 0.3 && !it.value().toObject().value(QLatin1String("severalSubjects")).toBool()) ++sc.smallParts;
            sc.answered += int(automatic.ok) + int(stroked.ok);
            if (!automatic.ok) sc.lastError = automatic.error;
            sc.selected.push_back(a);
            sc.stroke.push_back(s);
            sc.autoMs.push_back(automatic.milliseconds);
            sc.strokeMs.push_back(stroked.milliseconds);
            std::printf("%-12s %-10s %9.3f %9.3f %10.0f %10.0f%s%s\n", qPrintable(name), qPrintable(engine), a, s, automatic.milliseconds,
                        stroked.milliseconds, automatic.ok ? "" : qPrintable(QStringLiteral("  auto: ") + automatic.error),
                        stroked.ok ? "" : qPrintable(QStringLiteral("  stroke: ") + stroked.error));
            std::fflush(stdout);
        }
    }
    for (qsizetype e = 0; e < engines.size(); ++e) {
        const Scores& sc = scores[size_t(e)];
        std::printf("%-12s %-10s %9.3f %9.3f %10.0f %10.0f   (%zu photos; times include the CLI's start and the model's load)\n",
                    "median", qPrintable(engines[e]), median(sc.selected), median(sc.stroke), median(sc.autoMs), median(sc.strokeMs),
                    sc.selected.size());
    }
    if (!jsonPath.isEmpty()) {
        // An engine that answered nothing at all cannot run here (its model is not installed): its
        // figures are left out and the reason given.
        QJsonArray figures;
        QStringList unavailable;
        for (qsizetype e = 0; e < engines.size(); ++e) {
            const Scores& sc = scores[size_t(e)];
            if (sc.selected.empty()) continue;
            if (sc.answered == 0) {
                unavailable << engines[e] + QLatin1String(": ") + sc.lastError;
                continue;
            }
            const auto add = [&](const QString& name, double value) {
                figures.append(QJsonObject{{QStringLiteral("name"), engines[e] + QLatin1Char('_') + name}, {QStringLiteral("value"), value}});
            };
            add(QStringLiteral("selected_median"), median(sc.selected));
            add(QStringLiteral("stroke_median"), median(sc.stroke));
            add(QStringLiteral("small_parts"), sc.smallParts);
        }
        QJsonObject root{{QStringLiteral("figures"), figures}};
        if (!unavailable.isEmpty()) root.insert(QStringLiteral("skipped"), unavailable.join(QLatin1String("; ")));
        QFile file(jsonPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(QJsonDocument(root).toJson()) < 0) {
            std::fprintf(stderr, "subject_eval: cannot write %s\n", qPrintable(jsonPath));
            return 1;
        }
    }
    return 0;
}
