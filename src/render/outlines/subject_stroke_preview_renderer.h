#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// SubjectStrokePreviewRenderer, the background renderer of the live subject outline while its width
// slider moves: only the newest request completes, after a short wait, optionally on a reduced
// mask. The canvas's outline preview item owns one.
#include "core/tasks.h"
#include "document/enums.h"

#include <QImage>
#include <QObject>
#include <functional>
#include <mutex>
#include <optional>

namespace tessivo {

// Renders subject outlines in the background while the outline width slider moves. Only the
// latest request can complete; `cancel` guarantees that no completion follows. Lives on the main
// thread, where completions are called.
class SubjectStrokePreviewRenderer : public QObject {
    Q_OBJECT
public:
    struct Request {
        Token token;
        QImage mask;
        EditorStrokeStyle style = EditorStrokeStyle::none;
        double width = 0;
        // Called on the main thread with the token and the outline (null when nothing is drawn).
        std::function<void(const Token&, const QImage&)> completion;
    };

    explicit SubjectStrokePreviewRenderer(QObject* parent = nullptr);
    ~SubjectStrokePreviewRenderer() override;

    // Replaces any pending request. The render waits `delayMs` milliseconds first (a newer request
    // ends the wait) and, with `reduce`, works on the mask reduced to a longest side of 640.
    void render(Request request, qint64 delayMs, bool reduce);
    void cancel();

private:
    void finish(const Token& token, const QImage& image, const TaskHandle& task);

    std::recursive_mutex mutex_;  // recursive: a completion may start the next request
    std::optional<Request> activeRequest_;
    TaskHandle renderTask_;
    SerialExecutor executor_{QStringLiteral("tessivo.subject-stroke-preview")};
};

}  // namespace tessivo
