#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// tessivo-cli render over many photos: the photos of the inputs (files, and the photos of folders),
// where each one's picture goes in the output folder, and the run itself: several photos at a time
// on all cores, a progress line on a terminal (a plain line per photo otherwise), past a photo that
// fails, with the failures listed at the end. No output ever replaces an input, nor another file
// unless the user asks.
#include "cli.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace tessivo::cli {

struct BatchItem {
    QString input;
    QString output;
};

struct BatchPlan {
    QList<BatchItem> items;
    QList<BatchItem> refused;  // `output` holds the reason: photos that cannot be rendered as asked
    QString error;             // the run cannot start at all (no photos, no output folder)
};

// True when both paths name the same existing file (also through links).
bool sameFile(const QString& a, const QString& b);

// The files of `inputs` in order, then the photos of each folder (files whose suffix names a format
// the decoder reads; not recursive), sorted by name. Each output is "<outputDir>/<base name>.<suffix>",
// "-2", "-3", … added when two photos share a base name or, unless `existing` replaces, when the name
// is taken in the folder. An output that is one of the inputs is refused.
BatchPlan planBatch(const QStringList& inputs, const QString& outputDir, const QString& suffix, ExistingOutput existing);

// How many photos render at once: one per core, fewer when memory would not hold them.
int batchParallelism();

// Renders every item, `parallel` at a time; `render` returns the name written or an error text and
// runs on worker threads. Returns the exit code: 0 when every photo rendered, 1 otherwise.
int runBatch(const BatchPlan& plan, const std::function<WrittenOutput(const BatchItem&)>& render, int parallel);

}  // namespace tessivo::cli
