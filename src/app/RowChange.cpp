#include "RowChange.h"

namespace quorvel {

RowChange rowChange(const MatchRow &before, const MatchRow &after)
{
    // Everything but the moment of the refresh; a field added to the row is compared too.
    MatchRow moved = after;
    moved.at = before.at;
    if (!(moved == before))
        return RowChange::facts;
    const bool localAged = after.heard && wholeSecondsSince(after.local.time, after.at) != wholeSecondsSince(before.local.time, before.at);
    const bool remoteAged = after.remote && wholeSecondsSince(after.remote->time, after.at)
                          != wholeSecondsSince(before.remote->time, before.at);
    return localAged || remoteAged ? RowChange::ages : RowChange::none;
}

} // namespace quorvel
