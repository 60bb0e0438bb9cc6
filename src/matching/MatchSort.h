#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace quorvel {

// The order of the match table. The raw text is the sort key of the table's sortable
// columns and what the preferences keep.
enum class MatchSort {
    recent, // newest local decode first; no column, the order without a sort descriptor
    you,    // by the SNR of our decode ("you hear them")
    them,   // by the SNR the station reported for us ("they hear you")
    margin, // by the two-way margin, the weaker direction's distance from the decoding limit
};

enum class SortDirection { descending, ascending };

// The table's order as the operator chose it: the column and its direction. The direction
// means nothing for recent, which is always newest first.
struct TableSort final {
    MatchSort column = MatchSort::recent;
    SortDirection direction = SortDirection::descending;

    bool ascending() const { return direction == SortDirection::ascending; }
    friend bool operator==(const TableSort &, const TableSort &) = default;
};

// No value for any text but "recent", "you", "them" and "margin"; callers then use recent.
std::optional<MatchSort> matchSortFromRawValue(QStringView raw);
QString rawValue(MatchSort sort);

} // namespace quorvel
