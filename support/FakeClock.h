#pragma once

#include "common/Clock.h"

namespace quorvel::test {

// A clock that stands still until the test moves it. advance() moves the wall clock and the
// monotonic clock together; set() is a step of the wall clock only, as when the system time is
// corrected.
class FakeClock final : public Clock {
public:
    explicit FakeClock(Timestamp start = timestampFromMillis(1797402541934)) : m_now(start) {}

    Timestamp now() const override { return m_now; }
    MonotonicTime monotonicNow() const override { return m_monotonic; }
    void set(Timestamp t) { m_now = t; }
    void advance(std::chrono::nanoseconds by)
    {
        m_now += std::chrono::duration_cast<Milliseconds>(by);
        m_monotonic += by;
    }

private:
    Timestamp m_now;
    MonotonicTime m_monotonic{std::chrono::hours(1)};
};

} // namespace quorvel::test
