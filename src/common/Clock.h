#pragma once

#include "radio/Time.h"

namespace quorvel {

// The one source of the current time for everything that ages, expires or stamps. The
// application reads the system clock through it; tests hand in a clock they move themselves.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Timestamp now() const = 0;
};

class SystemClock final : public Clock {
public:
    Timestamp now() const override;
    // The process-wide system clock, for owners that were not given another one.
    static const SystemClock &instance();
};

} // namespace quorvel
