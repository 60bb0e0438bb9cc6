#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

// One row of the live page, as the window shows it at a refresh: every text already in the
// interface language, plus the numbers the page sorts by.
struct LiveRow final {
    QString call;
    QString band;
    QString mode;
    QString style;     // "white", "gray", "green" or "red": the row's colour
    QString state;     // "CQ", "RRR", "73", "RR73" or empty
    QString you;       // "-12 dB · 5 s ago", empty when not decoded by us
    QString them;      // the same, or "Calling you" / "No reception report"
    QString margin;    // "+7 dB", or empty
    QString distance;  // "1,234 km", or empty
    QString continent; // "EU", or "–"
    QString entity;    // the DXCC entity's name, or empty
    std::optional<int> youSNR;
    std::optional<int> themSNR;
    std::optional<int> marginDB;
    int needed = 0;         // 2: a new country, 1: new on this band
    QString newSquare;      // a locator square not yet confirmed, or empty
    QString activity;       // "pota", "sota" or empty

    friend bool operator==(const LiveRow &, const LiveRow &) = default;
};

// What the page shows at one moment: the language, the status lines under the window's table,
// the report age and the rows in the window's order.
struct LiveSnapshot final {
    bool english = false;
    QString feed;        // the live feed's line ("PSK Reporter: connected live")
    bool feedLive = false;
    QString reception;   // the local reception line
    QString count;       // "3 matches"
    QString diagnostics; // the feed counters
    int reportMinutes = 5;
    QList<LiveRow> rows;

    friend bool operator==(const LiveSnapshot &, const LiveSnapshot &) = default;
};

} // namespace quorvel
