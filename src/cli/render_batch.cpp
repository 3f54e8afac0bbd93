// SPDX-License-Identifier: GPL-3.0-or-later
// tessivo-cli render over many photos (see render_batch.h).
#include "render_batch.h"

#include "core/tasks.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace tessivo::cli {

namespace {

// About the most one 12 MP photo takes while it renders (decoded source, working copies, output).
constexpr qint64 kBytesPerPhotoInFlight = 768ll << 20;

// Reads the kB figure on the MemAvailable line of /proc/meminfo and returns it in bytes:
// "MemAvailable: 8000000 kB" gives 8192000000. It returns -1 when the file cannot be opened or has
// no such line.
qint64 availableMemoryBytes() {
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : meminfo.readAll().split('\n')) {
        if (!line.startsWith("MemAvailable:")) continue;
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() >= 2) return parts[1].toLongLong() * 1024;
    }
    return -1;
}

// "photo: what went wrong", the photo named once (the decoder's messages already name it).
QString failureText(const BatchItem& failure) {
    // When the error message already contains the input path, it is used as it is, so the photo is
    // not named twice.
    return failure.output.contains(failure.input) ? failure.output : failure.input + QStringLiteral(": ") + failure.output;
}

bool isPhotoFile(const QFileInfo& file) {
    // The list of readable formats is built once. The suffix is lowercased first, so "IMG.JPG"
    // matches "jpg".
    static const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    return file.isFile() && formats.contains(file.suffix().toLower().toLatin1());
}

}  // namespace

// Compares device and inode after stat, which follows links, so a link to a file or another
// spelling of its path counts as the same file. It is false when either path cannot be read.
bool sameFile(const QString& a, const QString& b) {
    struct stat sa{}, sb{};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

BatchPlan planBatch(const QStringList& inputs, const QString& outputDir, const QString& suffix, ExistingOutput existing) {
    BatchPlan plan;
    QStringList photos;
    for (const QString& input : inputs) {
        const QFileInfo info(input);
        // Anything that is not a folder is taken as a photo, whatever its suffix.
        if (!info.isDir()) {
            photos << input;  // a missing or unreadable file fails as that photo, not the run
            continue;
        }
        // Only readable files are listed, sorted by name, and they are then filtered by image
        // suffix.
        QStringList names = QDir(input).entryList(QDir::Files | QDir::Readable, QDir::Name);
        int found = 0;
        for (const QString& name : names) {
            const QString path = QDir(input).filePath(name);
            if (!isPhotoFile(QFileInfo(path))) continue;
            photos << path;
            ++found;
        }
        // A folder without photos is refused, but the other inputs still render.
        if (found == 0) plan.refused.append({input, QStringLiteral("no photos in this folder")});
    }
    if (photos.isEmpty()) {
        plan.error = QStringLiteral("no photos to render");
        return plan;
    }
    QSet<QString> taken;
    // Names are compared as clean absolute paths, so "out/./a.png" and "out/a.png" are the same
    // name.
    const auto takenInRun = [&taken](const QString& name) { return taken.contains(QDir::cleanPath(QFileInfo(name).absoluteFilePath())); };
    for (const QString& photo : photos) {
        const QString base = QFileInfo(photo).completeBaseName();
        const QString first = QDir(outputDir).filePath(base + QLatin1Char('.') + suffix);
        QString output = first;
        // Photos that share a base name get numbered names within the run: a/x.jpg and b/x.png
        // both want out/x.png, so the second one gets out/x-2.png.
        for (int n = 2; takenInRun(output); ++n) output = QDir(outputDir).filePath(QStringLiteral("%1-%2.%3").arg(base).arg(n).arg(suffix));
        // An output that is the same file as any input, not only this photo, is refused; its name
        // stays reserved so a later photo cannot take it.
        const auto input = std::find_if(photos.begin(), photos.end(), [&](const QString& p) { return sameFile(p, output); });
        if (input != photos.end()) {
            taken.insert(QDir::cleanPath(QFileInfo(output).absoluteFilePath()));
            plan.refused.append({photo, QStringLiteral("its output %1 would replace the input %2").arg(output, *input)});
            continue;
        }
        // A name taken in the folder is kept unless the user asked to replace it.
        if (existing == ExistingOutput::keep) output = freeOutputName(first, takenInRun);
        taken.insert(QDir::cleanPath(QFileInfo(output).absoluteFilePath()));
        plan.items.append({photo, output});
    }
    return plan;
}

int batchParallelism() {
    // The worker count is the smaller of the thread count and the number of photos that fit in
    // memory, and at least 1: with 4 GiB available, 4096 / 768 gives 5. When memory is unknown,
    // the thread count alone is used.
    int parallel = std::max(1, QThread::idealThreadCount());
    if (const qint64 available = availableMemoryBytes(); available > 0)
        parallel = std::clamp<qint64>(available / kBytesPerPhotoInFlight, 1, parallel);
    return parallel;
}

int runBatch(const BatchPlan& plan, const std::function<WrittenOutput(const BatchItem&)>& render, int parallel) {
    // On a terminal, one progress line is redrawn with "\r\033[K"; otherwise each result gets its
    // own line.
    const bool terminal = ::isatty(::fileno(stdout));
    // Refused items count towards the total and start out as done, so the progress counter
    // includes them.
    const qsizetype total = plan.items.size() + plan.refused.size();
    QList<BatchItem> failures = plan.refused;
    qsizetype done = plan.refused.size(), next = 0, running = 0;
    QEventLoop loop;

    // `item.output` is the name written.
    const auto report = [&](const BatchItem& item, const QString& error) {
        if (terminal) {
            // A picture that went to another name than its photo's (taken, or shared in the run) is named on its own line.
            if (error.isEmpty() && QFileInfo(item.output).completeBaseName() != QFileInfo(item.input).completeBaseName())
                std::printf("\r\033[Krendered %s -> %s\n", qPrintable(item.input), qPrintable(item.output));
            std::printf("\r\033[K[%lld/%lld] %s%s", qlonglong(done), qlonglong(total), qPrintable(QFileInfo(item.input).fileName()),
                        failures.isEmpty() ? "" : qPrintable(QStringLiteral("  (%1 failed)").arg(failures.size())));
        } else if (error.isEmpty()) {
            std::printf("rendered %s -> %s\n", qPrintable(item.input), qPrintable(item.output));
        } else {
            std::printf("failed %s\n", qPrintable(failureText({item.input, error})));
        }
        std::fflush(stdout);
    };
    // Refused items are listed up front only when not on a terminal; on a terminal they appear
    // only in the counts and in the summary.
    for (const BatchItem& refused : plan.refused)
        if (!terminal) report(refused, refused.output);

    // Workers take the next photo as each one finishes; results come back to this thread.
    std::function<void()> startNext = [&] {
        // Starts photos until `parallel` are running or none are left.
        while (running < parallel && next < plan.items.size()) {
            const BatchItem item = plan.items[next++];
            ++running;
            // Rendering runs on a worker thread. Its result is applied on the application's
            // thread, so `running`, `done`, `failures` and the report are only changed there.
            runDetached(TaskPriority::userInitiated, [&, item] {
                const WrittenOutput written = render(item);
                applyOn(QCoreApplication::instance(), [&, item, written] {
                    --running;
                    ++done;
                    if (!written.error.isEmpty()) failures.append({item.input, written.error});
                    // A failed photo is reported under its planned name; a successful one under
                    // the name actually written.
                    report({item.input, written.error.isEmpty() ? written.path : item.output}, written.error);
                    // The last result ends the loop; each other result starts the next photo.
                    if (done == total) loop.quit();
                    else startNext();
                });
            });
        }
    };
    // When every input was refused, the event loop is never started, since no result would ever
    // quit it.
    if (done < total) {
        startNext();
        loop.exec();
    }
    if (terminal) std::printf("\n");

    // Exits with 0 when nothing failed; otherwise it lists every failure, refused ones included,
    // on stderr and returns 1.
    if (failures.isEmpty()) return 0;
    std::fprintf(stderr, "tessivo-cli: %lld of %lld photos failed:\n", qlonglong(failures.size()), qlonglong(total));
    for (const BatchItem& failure : failures)
        std::fprintf(stderr, "  %s\n", qPrintable(failureText(failure)));
    return 1;
}

}  // namespace tessivo::cli
