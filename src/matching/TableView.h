#pragma once

#include <optional>

namespace quorvel {

// Which stations the match table lists. The raw value is what the preferences keep and the
// index of the view selector.
enum class TableView {
    bothWays = 0,     // decoded by us and reporting us: the matches
    onlyTheyHear = 1, // reporting us within the report age, but not decoded by us in the last 45 s
    onlyYouHear = 2,  // decoded by us in the last 45 s, without a report within the report age
};

// No value outside 0 to 2; callers then use bothWays.
inline std::optional<TableView> tableViewFromRawValue(long long raw)
{
    if (raw < 0 || raw > 2)
        return std::nullopt;
    return TableView(raw);
}

inline int rawValue(TableView view)
{
    return int(view);
}

} // namespace quorvel
