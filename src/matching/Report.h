#pragma once

#include "radio/Maidenhead.h"
#include "radio/Time.h"

#include <QString>

#include <optional>

namespace quorvel {

// One observation of a station: local (a decode of our receiver, "you hear them") or remote
// (a reception report of the station that heard us, "they hear you"). Remote reports leave the
// message-derived fields at their defaults.
struct Report final {
    Timestamp time;                    // local: the decode time; remote: the report time
    std::optional<int> snr;            // dB; absent when a reception report carries none
    bool isCQ = false;
    QString ending = {};               // "RRR", "73", "RR73" or empty
    bool addressedToMe = false;
    bool isPOTA = false;
    std::optional<Maidenhead> locator = {};
    bool isSOTA = false;

    friend bool operator==(const Report &, const Report &) = default;
};

} // namespace quorvel
