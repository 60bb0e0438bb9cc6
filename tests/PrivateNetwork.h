#pragma once

namespace quorvel::test {

// Binding all interfaces and joining multicast groups happen only inside a network namespace
// of the test's own, whose sole interface is its loopback: nothing is exposed to or sent into
// a real network.
//
// Called first in a test: outside, it runs that one test again as a child process in a new
// namespace, reports the child's failures as its own and returns false (the caller returns);
// inside the child it brings the loopback interface up and returns true (the caller goes on).
// When no namespace can be made, the test fails with the reason; it never skips.
bool insidePrivateNetwork();

} // namespace quorvel::test
