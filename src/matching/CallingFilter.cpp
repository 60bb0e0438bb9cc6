/*
 * Converts the calling filter to and from its stored number and tests a station's latest local
 * report against it.
 */
#include "CallingFilter.h"

namespace quorvel {

std::optional<CallingFilter> callingFilterFromRawValue(qint64 raw)
{
    switch (raw) {
    case 0:
        return CallingFilter::all;
    case 1:
        return CallingFilter::cq;
    case 2:
        return CallingFilter::ending;
    case 3:
        return CallingFilter::cqOrEnding;
    default:
        return std::nullopt;
    }
}

int rawValue(CallingFilter filter)
{
    return static_cast<int>(filter);
}

bool includes(CallingFilter filter, const Report &report)
{
    switch (filter) {
    case CallingFilter::all:
        return true;
    case CallingFilter::cq:
        return report.isCQ;
    case CallingFilter::ending:
        return !report.ending.isEmpty();
    case CallingFilter::cqOrEnding:
        return report.isCQ || !report.ending.isEmpty();
    }
    // Reached only when filter holds a number outside the four enumerators; the report then
    // passes, so such a value hides no station.
    return true;
}

} // namespace quorvel
