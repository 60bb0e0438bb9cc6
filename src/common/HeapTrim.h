#pragma once

namespace quorvel {

// Hands whole free pages inside the heap back to the system. Over an evening the station
// history, datagrams and texts are freed and allocated again in many sizes; with glibc's
// allocator the freed space stays resident, scattered between live blocks, and the resident size
// creeps up although the live heap is flat. Cheap (a walk of the free lists); called once a
// minute. Does nothing where the allocator returns memory by itself.
void releaseFreeHeapPages();

} // namespace quorvel
