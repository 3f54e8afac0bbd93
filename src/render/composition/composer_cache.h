#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// ComposerCache, the one cache type of the render code: a small thread-safe least-recently-used map
// with a count limit and an optional byte budget. Every process-wide render cache (masks, contours,
// outlines, frames, stickers, Nubra artwork, the engine's compiled tables) is one of these, emptied
// through ImageComposer::releaseCaches.
#include <QHash>
#include <QMutex>
#include <QString>
#include <list>
#include <optional>

namespace tessivo {

// Every process-wide cache of the render code registers here; releaseRegisteredCaches empties
// them all (memory warnings, leaving the editor, tests that need a cold start).
class ReleasableCache {
public:
    ReleasableCache();
    virtual ~ReleasableCache();
    ReleasableCache(const ReleasableCache&) = delete;
    ReleasableCache& operator=(const ReleasableCache&) = delete;
    virtual void clear() = 0;
};

// Empties every live ReleasableCache and calls every releaser registered with
// ImageComposer::registerCacheReleaser (memory kept outside a cache, such as pooled work buffers).
void releaseRegisteredCaches();

// A small thread-safe least-recently-used cache with a count limit and an optional total cost
// limit (bytes). An entry costing more than the whole limit is not kept. Registers itself, so
// releaseRegisteredCaches empties it.
template <typename T>
class ComposerCache final : public ReleasableCache {
public:
    explicit ComposerCache(int maxCount, qint64 maxCost = 0) : maxCount_(maxCount), maxCost_(maxCost) {}

    std::optional<T> find(const QString& key) {
        QMutexLocker lock(&mutex_);
        const auto it = index_.constFind(key);
        if (it == index_.constEnd()) return std::nullopt;
        entries_.splice(entries_.begin(), entries_, *it);
        return entries_.front().value;
    }

    void insert(const QString& key, T value, qint64 cost = 0) {
        QMutexLocker lock(&mutex_);
        if (maxCost_ > 0 && cost > maxCost_) return;
        if (const auto it = index_.constFind(key); it != index_.constEnd()) {
            total_ -= (*it)->cost;
            entries_.erase(*it);
            index_.erase(it);
        }
        entries_.push_front({key, std::move(value), cost});
        index_.insert(key, entries_.begin());
        total_ += cost;
        while (int(entries_.size()) > maxCount_ || (maxCost_ > 0 && total_ > maxCost_)) {
            total_ -= entries_.back().cost;
            index_.remove(entries_.back().key);
            entries_.pop_back();
        }
    }

    void clear() override {
        QMutexLocker lock(&mutex_);
        entries_.clear();
        index_.clear();
        total_ = 0;
    }

    int count() {
        QMutexLocker lock(&mutex_);
        return int(entries_.size());
    }

    qint64 totalCost() {
        QMutexLocker lock(&mutex_);
        return total_;
    }

private:
    struct Entry {
        QString key;
        T value;
        qint64 cost;
    };
    QMutex mutex_;
    std::list<Entry> entries_;  // most recently used first
    QHash<QString, typename std::list<Entry>::iterator> index_;
    int maxCount_;
    qint64 maxCost_;
    qint64 total_ = 0;
};

}  // namespace tessivo
