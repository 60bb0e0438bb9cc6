#pragma once

#include <chrono>
#include <functional>

namespace quorvel::test {

// Runs the Qt event loop until the condition holds or the time-out passes; returns whether the
// condition held. Tests wait for real sockets and peers with it, never with fixed sleeps.
bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Runs the event loop for the given time (to show that something does not happen).
void runEventLoop(std::chrono::milliseconds duration);

} // namespace quorvel::test
