#pragma once

#include "Report.h"

#include <QtGlobal>

#include <optional>

namespace quorvel {

// Which local reports the match table lists, by what the station last sent. The raw value is
// what the preferences keep and the index of the filter menu item.
enum class CallingFilter { all = 0, cq = 1, ending = 2, cqOrEnding = 3 };

// No value outside 0..3; callers then use all.
std::optional<CallingFilter> callingFilterFromRawValue(qint64 raw);
int rawValue(CallingFilter filter);

// Whether a station whose latest local report is this one passes the filter.
bool includes(CallingFilter filter, const Report &report);

} // namespace quorvel
