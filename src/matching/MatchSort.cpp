/*
 * Translates the sort order to and from its text. Reading is exact, so "You" gives no value.
 */
#include "MatchSort.h"

namespace quorvel {

std::optional<MatchSort> matchSortFromRawValue(QStringView raw)
{
    if (raw == u"recent")
        return MatchSort::recent;
    if (raw == u"you")
        return MatchSort::you;
    if (raw == u"them")
        return MatchSort::them;
    if (raw == u"margin")
        return MatchSort::margin;
    return std::nullopt;
}

QString rawValue(MatchSort sort)
{
    switch (sort) {
    case MatchSort::recent:
        // Shares the final return, which also covers numbers outside the enumerators, so the
        // result is text that matchSortFromRawValue() accepts.
        break;
    case MatchSort::you:
        return QStringLiteral("you");
    case MatchSort::them:
        return QStringLiteral("them");
    case MatchSort::margin:
        return QStringLiteral("margin");
    }
    return QStringLiteral("recent");
}

} // namespace quorvel
