#pragma once

#include "common/UIStrings.h"
#include "radio/Time.h"

#include <optional>

namespace quorvel {

// A hint for the operator who waits for reception reports in vain: PSK Reporter only reports
// a call that transmitted and was decoded, so a quiet feed usually means no transmission
// rather than a fault. Due once the feed has been live for kQuietFor without a report of the
// call in that time; gone with the next report.
namespace FeedHint {

inline constexpr Milliseconds kQuietFor = seconds(600);

// liveSince: when the feed last became live (none while it is not); lastReport: the newest
// accepted report of the run.
bool due(std::optional<Timestamp> liveSince, std::optional<Timestamp> lastReport, Timestamp now);

Bilingual text();

} // namespace FeedHint

} // namespace quorvel
