#include "RowChange.h"

namespace quorvel {

RowChange rowChange(const MatchRow &before, const MatchRow &after)
{
    // Everything but the moment of the refresh; a field added to the row is compared too.
    MatchRow moved = after;
    moved.at = before.at;
    if (!(moved == before))
        return RowChange::facts;
    return ageChange(before, after);
}

RowChange ageChange(const MatchRow &before, const MatchRow &after)
{
    const auto aged = [&](const Report &was, const Report &is) {
        return wholeSecondsSince(is.time, after.at) != wholeSecondsSince(was.time, before.at);
    };
    const bool localAged = after.heard && aged(before.local, after.local);
    const bool remoteAged = after.remote && aged(*before.remote, *after.remote);
    return localAged || remoteAged ? RowChange::ages : RowChange::none;
}

} // namespace quorvel
