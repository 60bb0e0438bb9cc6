/*
 * Filters the remote reports to one band and time span, reduces them to one entry per call, adds
 * distance and DXCC facts, and sorts the result. It works only on its arguments and changes none
 * of them.
 */
#include "BandReporters.h"

#include <algorithm>

namespace quorvel {

QList<BandReporter> bandReporters(const QHash<Key, Report> &remote, const QString &band, Timestamp now,
                                  Milliseconds window, Milliseconds tolerance, const std::optional<Maidenhead> &own,
                                  const std::function<std::shared_ptr<const StationDX>(const QString &call)> &dx)
{
    QHash<QString, BandReporter> byCall;
    for (auto it = remote.cbegin(); it != remote.cend(); ++it) {
        const Key &key = it.key();
        const Report &report = it.value();
        // Both limits are inclusive: a report exactly as old as the window still counts.
        if (key.band != band || now - report.time > window || report.time - now > tolerance)
            continue;
        // A station that reported us in two modes on the band is listed once, with its newest report.
        const auto known = byCall.constFind(key.call);
        // On equal times the entry found first stays.
        if (known != byCall.cend() && known->report.time >= report.time)
            continue;
        BandReporter reporter{key, report, std::nullopt, nullptr};
        if (own && report.locator)
            reporter.distanceKm = own->path(*report.locator).km;
        byCall.insert(key.call, std::move(reporter));
    }
    QList<BandReporter> reporters;
    reporters.reserve(byCall.size());
    for (BandReporter &reporter : byCall) {
        // Looked up after the reduction, so each call is asked for once. An empty function leaves
        // dx null.
        if (dx)
            reporter.dx = dx(reporter.key.call);
        reporters.append(std::move(reporter));
    }
    std::sort(reporters.begin(), reporters.end(), [](const BandReporter &a, const BandReporter &b) {
        if (a.distanceKm.has_value() != b.distanceKm.has_value())
            return a.distanceKm.has_value();
        if (a.distanceKm && *a.distanceKm != *b.distanceKm)
            return *a.distanceKm > *b.distanceKm;
        if (a.report.time != b.report.time)
            return a.report.time > b.report.time;
        // Each call occurs once, so this last comparison settles every tie and the order does not
        // depend on the hash.
        return a.key.call < b.key.call;
    });
    return reporters;
}

} // namespace quorvel
