#pragma once

#include "common/UIStrings.h"

namespace quorvel {

// What saving a Wavelog connection ended with: the text to show, and whether the key field may
// be emptied because a key is stored for the connection.
struct WavelogSaveResult final {
    Bilingual status;
    bool saved = false;
};

} // namespace quorvel
