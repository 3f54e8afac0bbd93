// SPDX-License-Identifier: GPL-3.0-or-later
// The preview renderer's request hand-over: the wait in short slices, the render on its serial
// executor, and the completion posted to the main thread only for the request still active.
#include "subject_stroke_preview_renderer.h"

#include "core/log.h"
#include "render/composition/image_composer.h"
#include "outlines.h"

#include <QThread>
#include <chrono>

namespace tessivo {

SubjectStrokePreviewRenderer::SubjectStrokePreviewRenderer(QObject* parent) : QObject(parent) {}

SubjectStrokePreviewRenderer::~SubjectStrokePreviewRenderer() {
    cancel();
    executor_.waitForIdle();  // no job outlives the renderer
}

void SubjectStrokePreviewRenderer::render(Request request, qint64 delayMs, bool reduce) {
    std::lock_guard lock(mutex_);
    cancelTask(renderTask_);
    const TaskHandle task = makeTask();
    renderTask_ = task;
    const Token token = request.token;
    const QImage mask = request.mask;
    const EditorStrokeStyle style = request.style;
    const double width = request.width;
    activeRequest_ = std::move(request);
    executor_.submit([this, task, token, mask, style, width, delayMs, reduce] {
        // Wait in short slices so that a newer request ends the wait at once.
        using Clock = std::chrono::steady_clock;
        const auto until = Clock::now() + std::chrono::milliseconds(std::max<qint64>(delayMs, 0));
        while (!task->isCancelled() && Clock::now() < until) QThread::usleep(2000);
        if (task->isCancelled()) return;
        QImage image;
        {
            NamedInterval interval("SubjectStrokeLocalRender");
            const QImage source = reduce ? ImageComposer::downscaledMask(mask, 640) : mask;
            image = renderSubjectStrokeOverlay(source, style, width, *task);
        }
        if (task->isCancelled()) return;
        // Queued to the renderer's thread; dropped by Qt if the renderer is gone by then.
        applyOn(this, [this, token, image, task] { finish(token, image, task); });
    });
}

void SubjectStrokePreviewRenderer::finish(const Token& token, const QImage& image, const TaskHandle& task) {
    std::lock_guard lock(mutex_);
    if (task->isCancelled() || !activeRequest_ || activeRequest_->token != token) return;
    const auto completion = std::move(activeRequest_->completion);
    renderTask_.reset();
    activeRequest_.reset();
    if (completion) completion(token, image);
}

void SubjectStrokePreviewRenderer::cancel() {
    std::lock_guard lock(mutex_);
    cancelTask(renderTask_);
    activeRequest_.reset();
}

}  // namespace tessivo
