#pragma once

namespace quorvel {

// Lowers the calling thread's scheduling priority, for long background work (reading a log or a
// country file): when processors are scarce, the main thread then gets them first, so the
// windows keep answering while the work takes a little longer.
void lowerCurrentThreadPriority();

} // namespace quorvel
