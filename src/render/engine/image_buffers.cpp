// SPDX-License-Identifier: GPL-3.0-or-later
// The small process-wide pool of large pixel buffers behind newImage: a released buffer is kept for
// the next image of the same byte size.
#include "image_buffers.h"

#include <QMutex>
#include <cstdlib>
#include <vector>

namespace tessivo::engine {

namespace {

constexpr qsizetype kRecycleFrom = 4 * 1024 * 1024;  // smaller buffers come from malloc as usual
constexpr size_t kKeep = 2;

struct Buffer {
    void* data;
    qsizetype bytes;
};

// The pool and its lock are never destroyed: images in caches that go during static destruction
// still give their buffers back after the pool's own turn would have come, and kept buffers stay
// reachable (not leaked) until the process ends.
QMutex& poolMutex() {
    static QMutex* const mutex = new QMutex;
    return *mutex;
}
std::vector<Buffer>& pool() {
    static std::vector<Buffer>* const buffers = new std::vector<Buffer>;
    return *buffers;
}

void giveBack(void* info) {
    auto* buffer = static_cast<Buffer*>(info);
    {
        QMutexLocker lock(&poolMutex());
        if (pool().size() < kKeep) {
            pool().push_back(*buffer);
            delete buffer;
            return;
        }
    }
    std::free(buffer->data);
    delete buffer;
}

}  // namespace

QImage newImage(QSize size, QImage::Format format) {
    const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
    const qsizetype bytes = bytesPerLine * size.height();
    if (size.isEmpty() || bytes < kRecycleFrom || (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
                                                   format != QImage::Format_ARGB32_Premultiplied))
        return QImage(size, format);
    void* data = nullptr;
    {
        QMutexLocker lock(&poolMutex());
        auto& buffers = pool();
        for (auto it = buffers.begin(); it != buffers.end(); ++it)
            if (it->bytes == bytes) {
                data = it->data;
                buffers.erase(it);
                break;
            }
    }
    if (!data) data = std::aligned_alloc(64, size_t((bytes + 63) / 64 * 64));
    if (!data) return {};
    auto* info = new Buffer{data, bytes};
    return QImage(static_cast<uchar*>(data), size.width(), size.height(), bytesPerLine, format, giveBack, info);
}

void releaseImageBuffers() {
    std::vector<Buffer> buffers;
    {
        QMutexLocker lock(&poolMutex());
        buffers.swap(pool());
    }
    for (const auto& b : buffers) std::free(b.data);
}

}  // namespace tessivo::engine
