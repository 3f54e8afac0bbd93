// Subject evaluation: runs `tessivo-cli subjects` over a folder of photos with ground-truth masks
// (NAME.jpg or NAME.png beside NAME.mask.png, see fetch_photos.sh) and prints, per photo and as
// medians, the IoU of the subject the app would select and of the subject found from a short
// stroke across the true subject (through its deepest point, over the middle half of the subject's
// width on that row).
//   subject_eval [--cli PATH] [--engine auto|classical|model] DIR
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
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

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString cli = QStringLiteral(TESSIVO_CLI_PATH), engine = QStringLiteral("auto"), dirPath;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if ((args[i] == QLatin1String("--cli") || args[i] == QLatin1String("--engine")) && i + 1 < args.size())
            (args[i] == QLatin1String("--cli") ? cli : engine) = args[++i];
        else if (!args[i].startsWith(QLatin1Char('-')) && dirPath.isEmpty())
            dirPath = args[i];
        else {
            std::fprintf(stderr, "usage: subject_eval [--cli PATH] [--engine auto|classical|model] DIR\n");
            return 2;
        }
    }
    if (dirPath.isEmpty()) {
        std::fprintf(stderr, "usage: subject_eval [--cli PATH] [--engine auto|classical|model] DIR\n");
        return 2;
    }
    const QDir dir(dirPath);
    const QStringList masks = dir.entryList({QStringLiteral("*.mask.png")}, QDir::Files, QDir::Name);
    if (masks.isEmpty()) {
        std::fprintf(stderr, "subject_eval: no NAME.mask.png in %s (see fetch_photos.sh)\n", qPrintable(dirPath));
        return 1;
    }
    QTemporaryDir scratch;
    std::vector<double> selectedScores, strokeScores;
    std::printf("%-12s %9s %9s %10s %10s\n", "photo", "selected", "stroke", "auto ms", "stroke ms");
    for (const QString& maskName : masks) {
        const QString name = maskName.chopped(int(qstrlen(".mask.png")));
        QString photo;
        for (const char* ext : {".jpg", ".png", ".jpeg"})
            if (dir.exists(name + QLatin1String(ext))) photo = dir.filePath(name + QLatin1String(ext));
        if (photo.isEmpty()) continue;
        const cv::Mat truth = binary(QImage(dir.filePath(maskName)));
        const QString engineArgs[] = {QStringLiteral("--engine"), engine};
        const Run automatic = runCli(cli, {photo, engineArgs[0], engineArgs[1]}, scratch.filePath(name + QLatin1String("/auto")));
        const Run stroked = runCli(cli, {photo, engineArgs[0], engineArgs[1], QStringLiteral("--stroke"), strokeAcross(truth)},
                                   scratch.filePath(name + QLatin1String("/stroke")));
        const double a = automatic.ok ? iou(truth, automatic.selectedFile) : 0;
        const double s = stroked.ok ? iou(truth, stroked.selectedFile) : 0;
        selectedScores.push_back(a);
        strokeScores.push_back(s);
        std::printf("%-12s %9.3f %9.3f %10.0f %10.0f%s%s\n", qPrintable(name), a, s, automatic.milliseconds, stroked.milliseconds,
                    automatic.ok ? "" : qPrintable(QStringLiteral("  auto: ") + automatic.error),
                    stroked.ok ? "" : qPrintable(QStringLiteral("  stroke: ") + stroked.error));
    }
    std::printf("%-12s %9.3f %9.3f   (%zu photos; times include the CLI's start)\n", "median", median(selectedScores),
                median(strokeScores), selectedScores.size());
    return 0;
}
