#pragma once

#include "Key.h"
#include "Report.h"

#include "radio/Time.h"

#include <QHash>
#include <QList>
#include <QString>

namespace quorvel {

// Where the operator's signal gets out: per band, how many distinct stations reported hearing
// us within the report age. A station that reported us in two modes on one band counts once.
struct BandReach final {
    QString band;
    int stations = 0;

    friend bool operator==(const BandReach &, const BandReach &) = default;
};

// Highest count first; equal counts from the longest wavelength down (160m before 20m).
// Reports older than window, or more than tolerance in the future, do not count.
// (BandReachCount keeps the same counts up to date as the reports change.)
QList<BandReach> bandReach(const QHash<Key, Report> &remote, Timestamp now, Milliseconds window,
                           Milliseconds tolerance = seconds(5));

// Puts counts in that order.
void orderBandReach(QList<BandReach> &reach);

} // namespace quorvel
