// Pruning in age order: the index of keys by time, and the store that prunes through it
// keeping exactly the entries a walk over every entry would keep.

#include "matching/AgeIndex.h"
#include "matching/MatchStore.h"

#include "Stations.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

#include <random>

using namespace quorvel;
using namespace quorvel::test;

namespace {

QStringList sortedCalls(const QList<Key> &keys)
{
    QStringList calls = callsOf(keys);
    calls.sort();
    return calls;
}

} // namespace

TEST(AgeIndex, ExpiresTheOldFromTheFrontAndTheFarAheadFromTheBack)
{
    struct Case {
        const char *name;
        double ageSeconds; // negative: ahead of now
        bool expires;
    };
    const Case cases[] = {
        {"young", 10, false},
        {"exactly the lifetime old", 45, false},
        {"a millisecond older than the lifetime", 45.001, true},
        {"long gone", 600, true},
        {"ahead within the tolerance", -5, false},
        {"a millisecond beyond the tolerance", -5.001, true},
    };
    AgeIndex index;
    for (const Case &c : cases)
        index.insert(station(c.name), secondsAgo(c.ageSeconds));
    QStringList expected;
    for (const Case &c : cases)
        if (c.expires)
            expected.append(QString::fromLatin1(c.name));
    expected.sort();

    EXPECT_EQ(sortedCalls(index.expire(kNow, seconds(45), seconds(5))), expected);
    EXPECT_EQ(index.size(), qsizetype(std::size(cases)) - expected.size());
    EXPECT_TRUE(index.expire(kNow, seconds(45), seconds(5)).isEmpty()) << "expired keys are forgotten";
}

TEST(AgeIndex, FollowsMovesAndRemovalsAmongEqualTimes)
{
    AgeIndex index;
    // A period's decodes share their time.
    for (const char *call : {"K1AAA", "K1BBB", "K1CCC"})
        index.insert(station(call), secondsAgo(50));
    index.move(station("K1BBB"), secondsAgo(50), secondsAgo(5));
    index.remove(station("K1CCC"), secondsAgo(50));
    index.remove(station("K1CCC"), secondsAgo(50)); // a second removal changes nothing
    index.remove(station("K1AAA"), secondsAgo(20)); // nor one at a time the key does not have

    EXPECT_EQ(callsOf(index.expire(kNow, seconds(45), seconds(5))), QStringList{"K1AAA"});
    EXPECT_EQ(callsOf(index.expire(kNow + seconds(41), seconds(45), seconds(5))), QStringList{"K1BBB"});
    EXPECT_EQ(index.size(), 0);
}

// Decodes and reports come in any order, older ones too, and go again; at each refresh the
// store keeps what the walk over every entry would keep.
TEST(AgeIndex, TheStorePrunesAsTheWalkOverEveryEntryWould)
{
    std::mt19937 random(28);
    std::uniform_int_distribution<int> pick(0, 39), ageMillis(-8'000, 700'000), operation(0, 9);
    MatchStore store;
    QHash<Key, Report> local;
    QHash<Key, Report> remote;
    Timestamp now = kNow;
    const auto prune = [&now](QHash<Key, Report> &map, Milliseconds lifetime) {
        map.removeIf([&](const auto &entry) {
            return now - entry.value().time > lifetime || entry.value().time - now > MatchStore::kFutureTolerance;
        });
    };
    for (int step = 0; step < 5000; ++step) {
        const Key key = station(qPrintable(QStringLiteral("K%1AA").arg(pick(random))));
        const Report report{.time = now - Milliseconds(ageMillis(random) / (operation(random) < 5 ? 10 : 1)), .snr = -10};
        switch (operation(random)) {
        case 0:
            store.removeLocal(key);
            local.remove(key);
            break;
        case 1:
        case 2:
        case 3:
            store.setLocal(key, report);
            if (!local.contains(key) || local.value(key).time < report.time)
                local.insert(key, report);
            break;
        default:
            store.setRemote(key, report);
            if (!remote.contains(key) || remote.value(key).time < report.time)
                remote.insert(key, report);
        }
        if (step % 25 == 0) {
            now += Milliseconds(pick(random) * 250);
            store.rows(now);
            prune(local, MatchStore::kLocalLifetime);
            prune(remote, MatchStore::kRemoteLifetime);
            ASSERT_EQ(sortedCalls(store.local().keys()), sortedCalls(local.keys())) << "step " << step;
            ASSERT_EQ(sortedCalls(store.remote().keys()), sortedCalls(remote.keys())) << "step " << step;
        }
    }
    store.clearLocal();
    store.clearRemote();
    store.setLocal(station("K1NEW"), Report{.time = now, .snr = -10});
    store.rows(now + seconds(46));
    EXPECT_TRUE(store.local().isEmpty()) << "a cleared store prunes what came after";
}
