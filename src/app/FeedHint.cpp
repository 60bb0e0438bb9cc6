/*
 * Decides when the quiet-feed hint is due and supplies its wording in both languages; it keeps no
 * state, so the answer follows from the three times passed in.
 */
#include "FeedHint.h"

namespace quorvel::FeedHint {

bool due(std::optional<Timestamp> liveSince, std::optional<Timestamp> lastReport, Timestamp now)
{
    if (!liveSince || now - *liveSince < kQuietFor)
        return false;
    // Live for 700 s with the last report 599 s ago gives false; at 600 s it turns true.
    return !lastReport || now - *lastReport >= kQuietFor;
}

Bilingual text()
{
    return {QStringLiteral("Keine Empfangsberichte seit 10 Minuten: PSK Reporter meldet dich erst, wenn du sendest "
                           "und dich jemand dekodiert."),
            QStringLiteral("No reception reports for 10 minutes: PSK Reporter reports you only after you transmit "
                           "and someone decodes you.")};
}

} // namespace quorvel::FeedHint
