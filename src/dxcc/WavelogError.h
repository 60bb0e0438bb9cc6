#pragma once

namespace quorvel {

// Why the Wavelog synchronization cannot go on: the address or the profile list the operator
// saved is unusable, or the server's answer is.
enum class WavelogError { configuration, response };

} // namespace quorvel
