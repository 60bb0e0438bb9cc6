#pragma once

#include "common/UIStrings.h"

#include <QString>

#include <array>

namespace quorvel {

// The columns of the match table, in their initial order. The identifiers are the names the
// core's double-click rule and the sort keys use.
enum class MatchColumn {
    call,
    flag,
    activity,
    continent,
    state,
    band,
    distance,
    mode,
    you,
    them,
    margin,
    copyAction,
    callAction,
    qrzAction,
    workedAction,
    count
};

constexpr int kMatchColumnCount = int(MatchColumn::count);

struct MatchColumnInfo final {
    const char16_t *identifier;
    const char16_t *germanTitle; // empty for the columns without a title
    int width;                   // initial width in pixels
    bool stretches = false;      // follows the table's width; the others keep theirs
    // The English title of a title the fixed German–English table does not hold.
    const char16_t *englishTitle = nullptr;
};

inline const MatchColumnInfo &columnInfo(MatchColumn column)
{
    static const std::array<MatchColumnInfo, kMatchColumnCount> columns = {{
        {u"call", u"Station", 140},
        {u"flag", u"", 40},
        {u"activity", u"", 24},
        {u"continent", u"", 36},
        {u"state", u"Ruf", 65},
        {u"band", u"Band", 70},
        {u"distance", u"Entfernung", 96},
        {u"mode", u"Modus", 75},
        {u"you", u"Du empfängst ihn", 145, true},
        {u"them", u"Er hört dich", 145, true},
        {u"margin", u"Reserve", 80, false, u"Margin"},
        {u"copyAction", u"", 34},
        {u"callAction", u"", 34},
        {u"qrzAction", u"", 44},
        {u"workedAction", u"", 34},
    }};
    return columns[size_t(column)];
}

// The title in the interface language of the moment; empty for the columns without one.
inline QString columnTitle(MatchColumn column)
{
    const MatchColumnInfo &info = columnInfo(column);
    if (info.englishTitle)
        return dxText(QString::fromUtf16(info.germanTitle), QString::fromUtf16(info.englishTitle));
    return UIStrings::text(QString::fromUtf16(info.germanTitle));
}

inline QString columnIdentifier(int column)
{
    if (column < 0 || column >= kMatchColumnCount)
        return QString();
    return QString::fromUtf16(columnInfo(MatchColumn(column)).identifier);
}

// The two report columns and the margin sort the table; the identifier is the core's sort key.
inline bool sortable(MatchColumn column)
{
    return column == MatchColumn::you || column == MatchColumn::them || column == MatchColumn::margin;
}

} // namespace quorvel
