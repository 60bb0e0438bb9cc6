/*
 * Turns a feed state into its German status text.
 */
#include "FeedState.h"

namespace quorvel {

QString feedStateText(FeedState state)
{
    switch (state) {
    case FeedState::NotStarted:
        return QStringLiteral("PSK Reporter: nicht gestartet");
    case FeedState::Connecting:
        return QStringLiteral("PSK Reporter: verbinde …");
    case FeedState::Live:
        return QStringLiteral("PSK Reporter: live verbunden");
    case FeedState::Reconnecting:
        // The delay is fixed text, equal to the default reconnect interval; change both together.
        return QStringLiteral("PSK Reporter: unterbrochen – neuer Versuch in 10 s");
    }
    // Only a value outside the enumerators gets here.
    return {};
}

} // namespace quorvel
