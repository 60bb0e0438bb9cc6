#include "dxcc/TextSet.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace quorvel;
using namespace Qt::Literals::StringLiterals;

TEST(TextSet, KeepsTextsDistinctInTheOrderOfUtf16CodeUnits)
{
    // A call that is the start of another sorts after it: "|" comes after every letter and digit.
    // U+FFFD is one code unit, U+1F4FB a surrogate pair (0xD83D …): code units, not code points.
    const TextSet set{u"DL1AB|20m"_s, u"K1ABC|2m"_s, u"DL1ABC|20m"_s, u"K1ABC|20m"_s, u"\uFFFD"_s, u"\U0001F4FB"_s,
                      u"DL1ABC|20m"_s, u"K1ABC|160m"_s, u""_s};
    EXPECT_EQ(set.sorted(), (QStringList{u""_s, u"DL1ABC|20m"_s, u"DL1AB|20m"_s, u"K1ABC|160m"_s, u"K1ABC|20m"_s,
                                         u"K1ABC|2m"_s, u"\U0001F4FB"_s, u"\uFFFD"_s}));
    QStringList byQString = set.sorted();
    std::sort(byQString.begin(), byQString.end());
    EXPECT_EQ(byQString, set.sorted()) << "the order of QString's own comparison";

    for (const QString &text : set)
        EXPECT_TRUE(set.contains(text)) << text.toStdString();
    for (const QStringView absent : {u"DL1A", u"DL1ABC|2m", u"dl1abc|20m", u"K1ABC|20m ", u"\uFFFE"})
        EXPECT_FALSE(set.contains(absent)) << absent.toString().toStdString();
    EXPECT_TRUE(TextSet().sorted().isEmpty());
    EXPECT_FALSE(TextSet().contains(u""));
}

TEST(TextSet, MergesBatchesAndCountsWhatIsNew)
{
    struct Case {
        const char *name;
        TextSet before;
        TextSet more;
        qsizetype added;
        TextSet after;
    };
    const Case cases[] = {
        {"into an empty set", {}, {u"B"_s, u"A"_s}, 2, {u"A"_s, u"B"_s}},
        {"nothing", {u"A"_s}, {}, 0, {u"A"_s}},
        {"all known", {u"A"_s, u"B"_s, u"C"_s}, {u"C"_s, u"A"_s}, 0, {u"A"_s, u"B"_s, u"C"_s}},
        {"interleaved", {u"B"_s, u"D"_s}, {u"A"_s, u"C"_s, u"D"_s, u"E"_s}, 3,
         {u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TextSet set = c.before;
        EXPECT_EQ(set.unite(c.more), c.added);
        EXPECT_EQ(set, c.after);
        EXPECT_TRUE(set.contains(c.more));
        EXPECT_TRUE(set.contains(c.before));
    }
    EXPECT_FALSE((TextSet{u"A"_s, u"C"_s}).contains(TextSet{u"A"_s, u"B"_s}));

    // A batch that adds nothing leaves the very same list, so a store that saves it compares it
    // with the stored one without looking at the texts.
    TextSet known{u"A"_s, u"B"_s};
    const QStringList stored = known.sorted();
    known.unite(TextSet{u"B"_s});
    EXPECT_EQ(known.sorted().constData(), stored.constData());
}

TEST(TextSet, InsertsAndRemovesSingleTexts)
{
    TextSet set{u"230|20m"_s, u"29|20m"_s};
    EXPECT_TRUE(set.insert(u"23|20m"_s));
    EXPECT_FALSE(set.insert(u"230|20m"_s));
    EXPECT_EQ(set.sorted(), (QStringList{u"230|20m"_s, u"23|20m"_s, u"29|20m"_s}));
    EXPECT_TRUE(set.remove(u"230|20m"));
    EXPECT_FALSE(set.remove(u"230|20m"));
    EXPECT_FALSE(set.remove(u"1|20m"));
    EXPECT_EQ(set.sorted(), (QStringList{u"23|20m"_s, u"29|20m"_s}));
}
