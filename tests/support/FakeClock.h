#pragma once

#include "common/Clock.h"

namespace quorvel::test {

// A clock that stands still until the test moves it.
class FakeClock final : public Clock {
public:
    explicit FakeClock(Timestamp start = timestampFromMillis(1797402541934)) : m_now(start) {}

    Timestamp now() const override { return m_now; }
    void set(Timestamp t) { m_now = t; }
    void advance(Milliseconds by) { m_now += by; }

private:
    Timestamp m_now;
};

} // namespace quorvel::test
