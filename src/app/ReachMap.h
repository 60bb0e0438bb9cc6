#pragma once

#include "matching/Key.h"
#include "matching/Report.h"
#include "radio/Maidenhead.h"
#include "radio/Time.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

// Which reports the reach map shows: one band (or all), one mode (or all).
struct ReachQuery final {
    std::optional<QString> band; // none: every band
    std::optional<QString> mode; // none: every mode

    friend bool operator==(const ReachQuery &, const ReachQuery &) = default;
};

// The DXCC entity a call resolves to, as the reach map names it; id 0 when it resolves to none.
struct ReachEntity final {
    qint64 id = 0;
    QString name;
};

// One station that reported hearing us, at the locator of its report.
struct ReachStation final {
    Key key;                   // the report's station, band and mode
    Maidenhead locator;
    std::optional<int> snr;    // how strong it heard us, dB
    Milliseconds age{0};       // now minus the report's time
    ReachEntity entity;
    bool twoWay = false;       // we hear it too: it is a match of the table
    std::optional<GreatCirclePath> path; // from the own locator, when there is one
};

// The line under the reach map.
struct ReachSummary final {
    int stations = 0;
    int entities = 0;             // distinct entities among them (unresolved calls do not count)
    std::optional<qsizetype> farthest; // index into the stations; needs the own locator
    std::optional<double> medianSnr;   // over the stations that gave an SNR
};

struct Reach final {
    QList<ReachStation> stations;
    ReachSummary summary;
};

// The five steps of the SNR scale, weakest first: ≤ −20, −19…−15, −14…−10, −9…−5, ≥ −4 dB.
// −1 for a report without SNR.
int snrStep(const std::optional<int> &snr);
inline constexpr int kSnrSteps = 5;

// The stations that reported us within the window at now on the query's band and mode, from
// the remote reports of the match store. Reports without a locator cannot be placed and are
// left out; a station reported in two modes of one band (with all modes chosen) shows once,
// with its newest report. Reports older than window or more than tolerance in the future do
// not count. Ordered by call, then band, so that repeated calls give the same order.
Reach reachOf(const QHash<Key, Report> &remote, Timestamp now, Milliseconds window, Milliseconds tolerance,
              const ReachQuery &query, const std::optional<Maidenhead> &own,
              const std::function<ReachEntity(const QString &call)> &entityOf,
              const std::function<bool(const Key &)> &isTwoWay);

} // namespace quorvel
