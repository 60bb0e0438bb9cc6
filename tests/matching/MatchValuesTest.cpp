/*
 * Checks the small values behind the match table: conversions between settings and raw values, the
 * calling filter, the choice of a row style and the order of texts. The tests share no state. The
 * table-driven ones set a SCOPED_TRACE per row, so a failure names its case. The conversion tests
 * also compare some raw values with literals, because a round trip alone would still pass if two
 * raw values were swapped in both directions.
 */
#include "matching/CallingFilter.h"
#include "matching/MatchRowStyle.h"
#include "matching/MatchSort.h"
#include "matching/TextOrder.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace quorvel;

TEST(CallingFilter, RawValuesOutsideZeroToThreeGiveNoFilter)
{
    for (qint64 raw = 0; raw <= 3; ++raw) {
        const auto filter = callingFilterFromRawValue(raw);
        ASSERT_TRUE(filter) << raw;
        EXPECT_EQ(rawValue(*filter), raw);
    }
    EXPECT_EQ(callingFilterFromRawValue(1), CallingFilter::cq);
    EXPECT_EQ(callingFilterFromRawValue(3), CallingFilter::cqOrEnding);
    // 4 is the first value past the range. The low 32 bits of 1 << 32 are zero, so narrowing to 32
    // bits before the range check would turn it into 0 and wrongly give a filter.
    for (qint64 raw : {qint64(-1), qint64(4), qint64(7), qint64(1) << 32})
        EXPECT_FALSE(callingFilterFromRawValue(raw)) << raw;
}

TEST(CallingFilter, IncludesByWhatTheStationLastSent)
{
    struct Case {
        const char *name;
        bool isCQ;
        const char *ending;
        bool all, cq, ending_, cqOrEnding;
    };
    // cqOrEnding is true where cq or ending is. RR73 has isCQ false and a non-empty ending, so cq
    // alone leaves it out.
    const Case cases[] = {
        {"plain exchange message", false, "", true, false, false, false},
        {"CQ", true, "", true, true, false, true},
        {"RR73", false, "RR73", true, false, true, true},
        {"RRR", false, "RRR", true, false, true, true},
        {"73", false, "73", true, false, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Report report{.time = {}, .snr = {}, .isCQ = c.isCQ, .ending = QString::fromLatin1(c.ending)};
        EXPECT_EQ(includes(CallingFilter::all, report), c.all);
        EXPECT_EQ(includes(CallingFilter::cq, report), c.cq);
        EXPECT_EQ(includes(CallingFilter::ending, report), c.ending_);
        EXPECT_EQ(includes(CallingFilter::cqOrEnding, report), c.cqOrEnding);
    }
}

TEST(MatchSort, RawTextsRoundTripAndOthersGiveNoOrder)
{
    for (MatchSort sort : {MatchSort::recent, MatchSort::you, MatchSort::them, MatchSort::margin})
        EXPECT_EQ(matchSortFromRawValue(rawValue(sort)), sort);
    EXPECT_EQ(rawValue(MatchSort::them), u"them");
    for (const char *other : {"", "You", "THEM", " recent", "call"})
        EXPECT_FALSE(matchSortFromRawValue(QString::fromLatin1(other))) << other;
}

TEST(MatchRowStyle, FirstMatchingRuleWins)
{
    struct Case {
        const char *name;
        bool worked, cq, potaCQ, toMe, finishedQSO;
        MatchRowStyle style;
    };
    // Rows with several flags fix the order of the rules: a finished QSO beats a POTA CQ and a
    // call to us, both of those beat worked, and worked beats a plain CQ. Swapping two rules
    // changes the style of at least one row.
    const Case cases[] = {
        {"nothing special", false, false, false, false, false, MatchRowStyle::white},
        {"CQ", false, true, false, false, false, MatchRowStyle::green},
        {"worked CQ", true, true, false, false, false, MatchRowStyle::gray},
        {"worked POTA CQ", true, true, true, false, false, MatchRowStyle::green},
        {"worked, calling us", true, false, false, true, false, MatchRowStyle::red},
        {"calling us after a finished QSO", false, false, false, true, true, MatchRowStyle::gray},
        {"worked only", true, false, false, false, false, MatchRowStyle::gray},
        {"finished QSO of a POTA CQ", false, true, true, false, true, MatchRowStyle::gray},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(choose(c.worked, c.cq, c.potaCQ, c.toMe, c.finishedQSO), c.style);
    }
}

TEST(TextOrder, ComparesByCodePoint)
{
    struct Case {
        const char *name;
        QString a, b;
        bool less;
    };
    // The last two rows tell code points from UTF-16 units. U+1F332 is stored as a surrogate pair
    // starting with 0xD83C, which is below 0xFFFD and 0xE000, so comparing unit by unit would
    // reverse both results.
    const Case cases[] = {
        {"digit before letter", QStringLiteral("9A1AA"), QStringLiteral("K1ABC"), true},
        {"prefix first", QStringLiteral("K1AB"), QStringLiteral("K1ABC"), true},
        {"equal", QStringLiteral("K1ABC"), QStringLiteral("K1ABC"), false},
        {"upper before lower", QStringLiteral("FT8"), QStringLiteral("ft8"), true},
        {"U+FFFD before U+1F332", QStringLiteral("\uFFFD"), QString::fromUtf8("\U0001F332"), true},
        {"U+1F332 after U+E000", QString::fromUtf8("\U0001F332"), QStringLiteral("\uE000"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(codePointLess(c.a, c.b), c.less);
    }
}
