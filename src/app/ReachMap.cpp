/*
 * Works out what the reach map shows from the reports others sent about us. Reports are filtered
 * and reduced to one per call and band, then completed with entity, two-way flag and path, sorted,
 * and summed up. The summary has to come after the sort, because it names the farthest station by
 * its index in the list.
 */
#include "ReachMap.h"

#include <QSet>

#include <algorithm>

namespace quorvel {

// The bounds are tried from the weakest up, so each test needs only its upper end: −17 fails the
// first, passes ≤ −15 and gives 1, while −4 passes none and gives 4. A change in the number of
// steps must be carried over to kSnrSteps.
int snrStep(const std::optional<int> &snr)
{
    if (!snr)
        return -1;
    if (*snr <= -20)
        return 0;
    if (*snr <= -15)
        return 1;
    if (*snr <= -10)
        return 2;
    if (*snr <= -5)
        return 3;
    return 4;
}

Reach reachOf(const QHash<Key, Report> &remote, Timestamp now, Milliseconds window, Milliseconds tolerance,
              const ReachQuery &query, const std::optional<Maidenhead> &own,
              const std::function<ReachEntity(const QString &call)> &entityOf,
              const std::function<bool(const Key &)> &isTwoWay)
{
    // By call and band: the newest report among the modes.
    QHash<std::pair<QString, QString>, std::pair<Key, const Report *>> newest;
    for (auto it = remote.cbegin(); it != remote.cend(); ++it) {
        const Key &key = it.key();
        const Report &report = it.value();
        if (!report.locator || now - report.time > window || report.time - now > tolerance)
            continue;
        if ((query.band && key.band != *query.band) || (query.mode && key.mode != *query.mode))
            continue;
        auto &slot = newest[{key.call, key.band}];
        // A slot just created by the lookup holds a null pointer, which marks the first report.
        // The pointers lead into remote, so that hash must stay unchanged until the stations are
        // built.
        if (!slot.second || report.time > slot.second->time)
            slot = {key, &report};
    }

    Reach reach;
    reach.stations.reserve(newest.size());
    for (const auto &[key, report] : std::as_const(newest)) {
        ReachStation station{key, *report->locator, report->snr, now - report->time, {}, false, std::nullopt};
        if (entityOf)
            station.entity = entityOf(key.call);
        // A station we hear in one mode and that reports us in another is still a match.
        station.twoWay = isTwoWay && isTwoWay(key);
        if (own)
            station.path = own->path(station.locator);
        reach.stations.append(std::move(station));
    }
    // The hash hands out its entries in no fixed order.
    std::sort(reach.stations.begin(), reach.stations.end(), [](const ReachStation &a, const ReachStation &b) {
        return std::tie(a.key.call, a.key.band, a.key.mode) < std::tie(b.key.call, b.key.band, b.key.mode);
    });

    ReachSummary &summary = reach.summary;
    summary.stations = int(reach.stations.size());
    QSet<qint64> entities;
    QList<int> snrs;
    for (qsizetype i = 0; i < reach.stations.size(); ++i) {
        const ReachStation &station = reach.stations[i];
        if (station.entity.id != 0)
            entities.insert(station.entity.id);
        if (station.snr)
            snrs.append(*station.snr);
        // Only stations with a path are ever recorded as farthest, so the path compared against
        // has a value. At equal distance the earlier one in the sorted list stays.
        if (station.path && (!summary.farthest || station.path->km > reach.stations[*summary.farthest].path->km))
            summary.farthest = i;
    }
    summary.entities = int(entities.size());
    if (!snrs.isEmpty()) {
        std::sort(snrs.begin(), snrs.end());
        // With an even count the two middle values are averaged: −20, −12, −9, −5 gives middle = 2
        // and (−12 + −9) / 2.0 = −10.5. Dividing by 2.0 keeps the half.
        const qsizetype middle = snrs.size() / 2;
        summary.medianSnr = snrs.size() % 2 == 1 ? double(snrs[middle]) : (snrs[middle - 1] + snrs[middle]) / 2.0;
    }
    return reach;
}

} // namespace quorvel
