#pragma once

#include "common/UIStrings.h"
#include "radio/Time.h"

#include <QtGlobal>

#include <optional>

namespace quorvel {

// The feed counters of one run, shown in the diagnostics line under the table: messages
// handed to intake (JSON or not), reports accepted, and when the last message arrived. The
// application resets them at every start and counts each message the client delivers.
struct SpotCounters final {
    qint64 received = 0;
    qint64 accepted = 0;
    std::optional<Timestamp> lastReceived = {};

    void countReceived(Timestamp now)
    {
        ++received;
        lastReceived = now;
    }
    void countAccepted() { ++accepted; }
    void reset() { *this = SpotCounters{}; }

    // "MQTT: 12 received · 9 accepted · last message: 3 s" and its German form; the age in
    // whole seconds (never below 0), or "—" before the first message of the run.
    Bilingual diagnostics(Timestamp now) const;

    friend bool operator==(const SpotCounters &, const SpotCounters &) = default;
};

} // namespace quorvel
