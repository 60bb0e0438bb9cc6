#pragma once

#include "MatchColumns.h"
#include "app/MatchTable.h"
#include "matching/CallingFilter.h"
#include "matching/MatchSort.h"
#include "matching/TableView.h"

#include <QString>

#include <chrono>
#include <optional>

namespace quorvel {

// The controls' indexes and the core's values they stand for: the widgets speak in indexes,
// the facades in bands, minutes, views and sorts.
namespace ControlValues {

// The manual band menu: index 0 is "Band automatisch" (none), then the bands.
std::optional<QString> fallbackBandAt(int index);
int fallbackIndexOf(const std::optional<QString> &band);

// The report age menu: index 0 is one minute, up to ten.
std::chrono::minutes reportAgeAt(int index);
int reportAgeIndexOf(std::chrono::minutes age);

// The view selector and the calling filter menu, in the order of the enums' raw values.
TableView viewAt(int index);
CallingFilter callingFilterAt(int index);

// What a double-click in this column is: the station, or a control that acts on single clicks.
DoubleClickTarget doubleClickTargetOf(const QString &identifier);

// The sort a header click asks for: a sortable column and the header's order, or the table's
// own order (newest first) for any other column or none.
TableSort sortOf(int column, Qt::SortOrder order);
// The column whose header shows the sort, or -1 for the table's own order.
int sortColumnOf(const TableSort &sort);

} // namespace ControlValues

} // namespace quorvel
