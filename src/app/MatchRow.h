#pragma once

#include "StationDX.h"
#include "matching/Key.h"
#include "matching/MatchRowStyle.h"
#include "matching/Needed.h"
#include "matching/Report.h"
#include "radio/Maidenhead.h"
#include "radio/Time.h"

#include <QLocale>
#include <QString>

#include <memory>
#include <optional>

namespace quorvel {

// What a station said last, for the activity column: CQ SOTA wins over CQ POTA when it is at
// least as recent.
enum class Activity { none, pota, sota };

// One row of the match table as the core computed it at a refresh: everything the views and
// quorvel-tool show, so they only format and look up. Ages count from `at`.
struct MatchRow final {
    Key key;
    Timestamp at;                        // the refresh moment
    MatchRowStyle style = MatchRowStyle::white;
    Report local;                        // the station's latest decode, when heard
    bool heard = true;                   // we decoded it (not so in the only-they-hear-you view)
    std::optional<Report> remote;        // its reception report, when within the report age
    std::optional<int> margin;           // two-way margin in dB (FT8 and FT4 with both SNRs)
    Needed needed = Needed::none;
    std::shared_ptr<const StationDX> dx; // entity or CTY.DAT area; never null in a refreshed row
    std::optional<Maidenhead> locator;   // the station's locator (local, or a finer remote one)
    std::optional<double> distanceKm;    // from the own locator, when both are known
    bool newLocator = false;             // a known square not among the confirmed ones
    Activity activity = Activity::none;

    friend bool operator==(const MatchRow &, const MatchRow &) = default;
};

// The age a report cell shows: the whole seconds from time to now, never negative.
qint64 wholeSecondsSince(Timestamp time, Timestamp now);

// The texts of a row in the interface language of the moment they are made.
namespace MatchRowTexts {

QString style(MatchRowStyle style);       // "white", "gray", "green", "red"
QString state(const MatchRow &row);       // "CQ", "RRR", "73", "RR73" or empty
QString you(const MatchRow &row);         // "-12 dB · 5 s ago"
QString them(const MatchRow &row);        // the same, or "Calling you" / "No reception report"
QString margin(const MatchRow &row);      // "+7 dB", "-2 dB", or empty without a margin
// "The weaker direction is 7 dB above what FT8 can decode."; empty without a margin.
QString marginExplained(const MatchRow &row);
QString continent(const MatchRow &row);   // "EU", or "–" when unknown
std::optional<QString> entityName(const MatchRow &row);
// "1.234 km" with the locale's grouping; empty without a distance.
QString distance(const MatchRow &row, const QLocale &locale = QLocale());

} // namespace MatchRowTexts

// The locator of a station: its local decode's, or the remote report's when there is no local
// one or the remote one is a finer locator inside the local square.
std::optional<Maidenhead> stationLocator(const Report *local, const Report *remoteWithinWindow);

} // namespace quorvel
