#pragma once

#include <QString>

namespace quorvel {

// The states of the live feed as the status line shows them. The client reports the German
// text (the key of the translation table, which holds the English form) with the live flag.
enum class FeedState {
    NotStarted,   // set by the application before the client is started
    Connecting,   // a connection attempt is under way, until the subscription is confirmed
    Live,         // subscribed: reports arrive
    Reconnecting, // the connection failed; a new attempt follows after the reconnect delay
};

QString feedStateText(FeedState state);
constexpr bool feedStateIsLive(FeedState state) { return state == FeedState::Live; }

} // namespace quorvel
