#pragma once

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
        {u"copyAction", u"", 34},
        {u"callAction", u"", 34},
        {u"qrzAction", u"", 44},
        {u"workedAction", u"", 34},
    }};
    return columns[size_t(column)];
}

inline QString columnIdentifier(int column)
{
    if (column < 0 || column >= kMatchColumnCount)
        return QString();
    return QString::fromUtf16(columnInfo(MatchColumn(column)).identifier);
}

// The two report columns sort the table; the value is the core's sort key.
inline bool sortable(MatchColumn column)
{
    return column == MatchColumn::you || column == MatchColumn::them;
}

} // namespace quorvel
