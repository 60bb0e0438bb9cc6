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
    return std::nullopt;
}

QString rawValue(MatchSort sort)
{
    switch (sort) {
    case MatchSort::recent:
        break;
    case MatchSort::you:
        return QStringLiteral("you");
    case MatchSort::them:
        return QStringLiteral("them");
    }
    return QStringLiteral("recent");
}

} // namespace quorvel
