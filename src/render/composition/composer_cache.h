#pragma once
// ComposerCache, the one cache type of the render code: a small thread-safe least-recently-used map
// with a count limit and an optional byte budget. Every process-wide render cache (masks, contours,
// outlines, frames, stickers, Nubra artwork, the engine's compiled tables) is one of these, emptied
// through ImageComposer::releaseCaches.
#include <QMutex>
#include <QString>
#include <list>
#include <optional>

namespace tessivo {

// A small thread-safe least-recently-used cache with a count limit and an optional total cost
// limit (bytes). An entry costing more than the whole limit is not kept.
template <typename T>
class ComposerCache {
public:
    explicit ComposerCache(int maxCount, qint64 maxCost = 0) : maxCount_(maxCount), maxCost_(maxCost) {}

    std::optional<T> find(const QString& key) {
        QMutexLocker lock(&mutex_);
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->key != key) continue;
            entries_.splice(entries_.begin(), entries_, it);
            return entries_.front().value;
        }
        return std::nullopt;
    }

    void insert(const QString& key, T value, qint64 cost = 0) {
        QMutexLocker lock(&mutex_);
        if (maxCost_ > 0 && cost > maxCost_) return;
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->key == key) {
                total_ -= it->cost;
                entries_.erase(it);
                break;
            }
        entries_.push_front({key, std::move(value), cost});
        total_ += cost;
        while (int(entries_.size()) > maxCount_ || (maxCost_ > 0 && total_ > maxCost_)) {
            total_ -= entries_.back().cost;
            entries_.pop_back();
        }
    }

    void clear() {
        QMutexLocker lock(&mutex_);
        entries_.clear();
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
    std::list<Entry> entries_;
    int maxCount_;
    qint64 maxCost_;
    qint64 total_ = 0;
};

}  // namespace tessivo
