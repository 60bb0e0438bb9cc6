#pragma once

#include "MatchRow.h"
#include "matching/StationHistory.h"
#include "radio/Maidenhead.h"

#include <QStringList>

#include <optional>

namespace quorvel {

// What the detail pane under the table shows of the selected station, as the core knows it at
// a refresh: where it is and how to turn the antenna (short and long path), which bands of its
// entity are worked and confirmed, the last messages decoded from it and its SNR history.
struct StationDetail final {
    MatchRow row;
    std::optional<GreatCirclePath> shortPath; // from the own locator, when both are known
    std::optional<GreatCirclePath> longPath;  // the other way round the earth
    QStringList workedBands;            // of the station's entity, in band-plan order
    QStringList confirmedBands;
    StationHistory::Track history;
};

// The long path of a short one: the rest of the great circle, in the opposite direction.
GreatCirclePath longPathOf(const GreatCirclePath &shortPath);

} // namespace quorvel
