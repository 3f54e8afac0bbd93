// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/composition/composer_cache.h"

#include <gtest/gtest.h>

using namespace tessivo;

namespace {

// One scenario for the cache: the limits it is built with, the first inserts, the keys then looked
// up, the inserts after that, the keys expected to survive and the expected sum of their costs.
struct CacheCase {
    const char* name;
    int maxCount;
    qint64 maxCost;
    // Storing the key's length as the value lets each surviving key be checked against a value it
    // alone determines.
    std::vector<std::pair<QString, qint64>> inserts;  // key, cost; the value is the key's length
    std::vector<QString> touched;                      // looked up after the inserts, in order
    std::vector<std::pair<QString, qint64>> after;    // then inserted
    QStringList kept;
    qint64 totalCost;
};

}  // namespace

// In the cost case, a and b cost 80 together; looking up a leaves b least recent, so inserting c
// (120 in all, over 100) must drop b and leave a and c at 80. In the last case the second insert
// of a replaces cost 60 with 10, so b's 80 fits and the total is 90.
TEST(ComposerCache, KeepsTheMostRecentlyUsedWithinItsLimits) {
    const std::vector<CacheCase> cases{
        {"count limit drops the oldest", 2, 0, {{"a", 0}, {"b", 0}, {"c", 0}}, {}, {}, {"b", "c"}, 0},
        {"a lookup makes an entry recent", 2, 0, {{"a", 0}, {"b", 0}}, {"a"}, {{"c", 0}}, {"a", "c"}, 0},
        {"cost limit drops the least recent", 10, 100, {{"a", 40}, {"b", 40}}, {"a"}, {{"c", 40}}, {"a", "c"}, 80},
        {"an entry over the whole limit is not kept", 10, 100, {{"a", 40}, {"huge", 101}}, {}, {}, {"a"}, 40},
        {"inserting a key again replaces its cost", 10, 100, {{"a", 60}, {"a", 10}, {"b", 80}}, {}, {}, {"a", "b"}, 90},
    };
    for (const CacheCase& c : cases) {
        SCOPED_TRACE(c.name);
        ComposerCache<int> cache(c.maxCount, c.maxCost);
        for (const auto& [key, cost] : c.inserts) cache.insert(key, int(key.size()), cost);
        // The lookups run before the later inserts so that they can change which entry counts as
        // least recent when those inserts evict.
        for (const QString& key : c.touched) EXPECT_TRUE(cache.find(key).has_value());
        for (const auto& [key, cost] : c.after) cache.insert(key, int(key.size()), cost);
        EXPECT_EQ(cache.count(), c.kept.size());
        // Comparing whole optionals makes a missing key and a wrong value both fail.
        for (const QString& key : c.kept) EXPECT_EQ(cache.find(key), std::optional<int>(int(key.size()))) << key.toStdString();
        EXPECT_EQ(cache.totalCost(), c.totalCost);
    }
}

// One release call must empty both caches and reset the cost total of the one given a cost.
TEST(ComposerCache, ReleasingEmptiesEveryLiveCache) {
    ComposerCache<int> first(4), second(4);
    first.insert(QStringLiteral("a"), 1);
    second.insert(QStringLiteral("b"), 2, 7);
    releaseRegisteredCaches();
    EXPECT_EQ(first.count(), 0);
    EXPECT_EQ(second.count(), 0);
    EXPECT_EQ(second.totalCost(), 0);
    EXPECT_FALSE(first.find(QStringLiteral("a")).has_value());
    // A cache that is gone is no longer released (nothing dangles).
    { ComposerCache<int> shortLived(1); }
    releaseRegisteredCaches();
}
