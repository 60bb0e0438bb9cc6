/*
 * Translates between the positions of the interface's controls and the values the core works with,
 * in both directions where both are needed. The functions keep no state. An index or column
 * without a counterpart falls back to a default value instead of failing.
 */
#include "ControlValues.h"

#include "app/SettingsControls.h"

#include <algorithm>

namespace quorvel::ControlValues {

namespace {

constexpr int kShortestAge = 1;
constexpr int kLongestAge = 10;

} // namespace

std::optional<QString> fallbackBandAt(int index)
{
    // Index 0, a negative index and one past the last title all mean no manual band.
    if (index > 0 && index < manualBandTitles().size())
        return manualBandTitles().at(index);
    return std::nullopt;
}

int fallbackIndexOf(const std::optional<QString> &band)
{
    // A band that is not in the menu gives -1 from indexOf, which is raised to 0, the automatic
    // entry.
    return band ? int(std::max<qsizetype>(0, manualBandTitles().indexOf(*band))) : 0;
}

std::chrono::minutes reportAgeAt(int index)
{
    // Index 0 gives 1 minute and index 9 gives 10. An index of 12 is held at 10.
    return std::chrono::minutes(std::clamp(index + kShortestAge, kShortestAge, kLongestAge));
}

int reportAgeIndexOf(std::chrono::minutes age)
{
    // Nothing is clamped here: 5 minutes give index 4, and the caller must pass an age within the
    // menu's range.
    return int(age.count()) - kShortestAge;
}

TableView viewAt(int index)
{
    return tableViewFromRawValue(index).value_or(TableView::bothWays);
}

CallingFilter callingFilterAt(int index)
{
    return callingFilterFromRawValue(index).value_or(CallingFilter::all);
}

DoubleClickTarget doubleClickTargetOf(const QString &identifier)
{
    for (const MatchColumn column : {MatchColumn::flag, MatchColumn::distance, MatchColumn::workedAction}) {
        if (identifier == columnIdentifier(int(column)))
            return DoubleClickTarget::singleClickControl;
    }
    return DoubleClickTarget::station;
}

TableSort sortOf(int column, Qt::SortOrder order)
{
    const SortDirection direction =
        order == Qt::AscendingOrder ? SortDirection::ascending : SortDirection::descending;
    // A negative column means that no header is marked. It is sent to the default branch by way of
    // count, so it is never cast to a column that does not exist.
    switch (column < 0 ? MatchColumn::count : MatchColumn(column)) {
    case MatchColumn::you:
        return {MatchSort::you, direction};
    case MatchColumn::them:
        return {MatchSort::them, direction};
    case MatchColumn::margin:
        return {MatchSort::margin, direction};
    default:
        return {MatchSort::recent, direction};
    }
}

int sortColumnOf(const TableSort &sort)
{
    switch (sort.column) {
    case MatchSort::you:
        return int(MatchColumn::you);
    case MatchSort::them:
        return int(MatchColumn::them);
    case MatchSort::margin:
        return int(MatchColumn::margin);
    case MatchSort::recent:
        break;
    }
    return -1;
}

} // namespace quorvel::ControlValues
