/*
 * Rates a two-way path by its weaker direction, measured against a fixed limit for the mode.
 */
#include "TwoWayMargin.h"

#include <algorithm>

namespace quorvel::TwoWayMargin {

std::optional<int> decodingLimit(QStringView mode)
{
    if (mode == u"FT8")
        return kFT8Limit;
    if (mode == u"FT4")
        return kFT4Limit;
    return std::nullopt;
}

std::optional<int> margin(QStringView mode, std::optional<int> youReceive, std::optional<int> theyReport)
{
    const std::optional<int> limit = decodingLimit(mode);
    if (!limit || !youReceive || !theyReport)
        return std::nullopt;
    // For FT8 with -10 and -15 dB this is -15 + 21 = 6; below the limit it turns negative.
    return std::min(*youReceive, *theyReport) - *limit;
}

} // namespace quorvel::TwoWayMargin
