// SPDX-License-Identifier: GPL-3.0-or-later
// The registry behind ComposerCache's self-registration and ImageComposer::releaseCaches: the live
// caches and the releasers of memory kept outside a cache.
#include "composer_cache.h"

#include "image_composer.h"

#include <QMutexLocker>
#include <algorithm>
#include <vector>

namespace tessivo {

namespace {

// Never destroyed: caches that are static objects unregister during static destruction.
struct Registry {
    QMutex mutex;
    std::vector<ReleasableCache*> caches;
    std::vector<std::function<void()>> releasers;
};

Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

}  // namespace

ReleasableCache::ReleasableCache() {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    r.caches.push_back(this);
}

ReleasableCache::~ReleasableCache() {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    r.caches.erase(std::remove(r.caches.begin(), r.caches.end(), this), r.caches.end());
}

void ImageComposer::registerCacheReleaser(std::function<void()> releaser) {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    r.releasers.push_back(std::move(releaser));
}

void releaseRegisteredCaches() {
    Registry& r = registry();
    std::vector<std::function<void()>> releasers;
    {
        // Caches are cleared under the lock, so that none is destroyed meanwhile.
        QMutexLocker lock(&r.mutex);
        for (ReleasableCache* cache : r.caches) cache->clear();
        releasers = r.releasers;
    }
    for (const auto& release : releasers) release();
}

}  // namespace tessivo
