#pragma once

#include "StationDX.h"
#include "matching/Key.h"
#include "matching/Report.h"

#include <QHash>
#include <QList>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

// A station that reported hearing us on a band: its newest report there, how far it is from
// the own locator and what the DXCC data says about its call.
struct BandReporter final {
    Key key;
    Report report;
    std::optional<double> distanceKm;
    std::shared_ptr<const StationDX> dx;
};

// The stations that reported us on band within window before now (reports more than tolerance
// in the future do not count), each once with its newest report, the farthest first; those
// without a known distance follow, newest report first, then by call.
QList<BandReporter> bandReporters(const QHash<Key, Report> &remote, const QString &band, Timestamp now,
                                  Milliseconds window, Milliseconds tolerance, const std::optional<Maidenhead> &own,
                                  const std::function<std::shared_ptr<const StationDX>(const QString &call)> &dx);

} // namespace quorvel
