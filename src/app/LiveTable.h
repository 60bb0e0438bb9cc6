#pragma once

#include "liveview/LiveSnapshot.h"

namespace quorvel {

class App;

// The live page's snapshot of the core's table as of its latest refresh: the rows with the
// window's texts in the interface language of this moment, and the status lines.
LiveSnapshot liveSnapshot(const App &app);

} // namespace quorvel
