#pragma once

#include <functional>

namespace quorvel::bench {

// The window benchmarks share one main: it makes the QApplication (offscreen unless a platform is
// chosen) and runs the benchmarks. Widgets a benchmark keeps between runs must go before the
// application object does; register their release here.
void releaseBeforeApplicationEnds(std::function<void()> release);

} // namespace quorvel::bench
