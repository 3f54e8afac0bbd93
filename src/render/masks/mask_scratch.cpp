// SPDX-License-Identifier: GPL-3.0-or-later
// The small pool behind MaskScratch, bounded in count and bytes and emptied with the render caches.
#include "mask_scratch.h"

#include "render/composition/image_composer.h"

#include <QMutex>
#include <QMutexLocker>
#include <algorithm>

namespace tessivo {

namespace {

struct Pool {
    QMutex mutex;
    std::vector<std::vector<unsigned char>> free;
};

Pool& pool() {
    static Pool p;
    return p;
}

// At most this many buffers and bytes are kept between analyses (a 1024 × 768 mask needs about
// 6 MB); buffers for masks of many megapixels are mostly let go.
constexpr size_t kMaxPooled = 6;
constexpr size_t kMaxPooledBytes = size_t(24) << 20;

const bool releaserRegistered = [] {
    ImageComposer::registerCacheReleaser([] {
        QMutexLocker lock(&pool().mutex);
        pool().free.clear();
    });
    return true;
}();

}  // namespace

MaskScratch::MaskScratch(size_t bytes) {
    {
        QMutexLocker lock(&pool().mutex);
        auto& free = pool().free;
        // The smallest pooled buffer that is large enough, else the largest one to grow.
        auto best = free.end();
        for (auto it = free.begin(); it != free.end(); ++it) {
            const bool fits = it->size() >= bytes;
            if (best == free.end()) {
                best = it;
                continue;
            }
            const bool bestFits = best->size() >= bytes;
            if ((fits && (!bestFits || it->size() < best->size())) || (!fits && !bestFits && it->size() > best->size()))
                best = it;
        }
        if (best != free.end()) {
            buffer_ = std::move(*best);
            free.erase(best);
        }
    }
    if (buffer_.size() < bytes) {
        buffer_.clear();
        buffer_.shrink_to_fit();
        buffer_.resize(bytes);
    }
}

MaskScratch::~MaskScratch() {
    if (buffer_.size() > kMaxPooledBytes) return;
    QMutexLocker lock(&pool().mutex);
    auto& free = pool().free;
    free.push_back(std::move(buffer_));
    auto bySize = [](const auto& a, const auto& b) { return a.size() < b.size(); };
    size_t total = 0;
    for (const auto& b : free) total += b.size();
    // Over the limits: let the largest buffers go first.
    while (free.size() > kMaxPooled || total > kMaxPooledBytes) {
        const auto largest = std::max_element(free.begin(), free.end(), bySize);
        total -= largest->size();
        free.erase(largest);
    }
}

}  // namespace tessivo
