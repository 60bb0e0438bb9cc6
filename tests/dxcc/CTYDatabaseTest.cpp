/*
 * Checks how country-file text becomes two lookup tables, one of prefixes and one of exact calls,
 * and how a call is then resolved through them. The build and lookup tests mostly write a few
 * records, let ctySample append filler so that the text passes the size limits, and build a
 * database from the result. The expectations then read the tables directly or go through lookup.
 * The last test takes the same path with the country file from the application's resources, which
 * has to pass the limits without filler.
 */
#include "CtySamples.h"
#include "dxcc/CTYDatabase.h"

#include <QFile>

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Keeps a rejected sample from being dereferenced. ASSERT macros need a void function, so the
// failure is recorded here without stopping, and the calling test goes on with a usable database.
CTYDatabase build(const QString &text)
{
    auto database = CTYDatabase::build(text);
    if (!database) {
        ADD_FAILURE() << "sample rejected";
        // The filler alone holds 301 prefixes and 101 exact calls, just enough to be accepted, so
        // this result can be dereferenced unchecked.
        return *CTYDatabase::build(ctySample({}));
    }
    return *database;
}

// Copies the entry out and turns a null pointer into nullopt, so comparing a missing key with an
// expected entry fails the expectation instead of dereferencing null.
std::optional<CTYEntry> entry(const CTYTable &table, const QString &key)
{
    const CTYEntry *found = table.find(key);
    return found ? std::optional<CTYEntry>(*found) : std::nullopt;
}

// If the resource cannot be opened, the expectation is recorded and an empty text is returned,
// which build then rejects.
QString shippedCty()
{
    QFile file(u":/dxcc/cty.dat"_s);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

} // namespace

TEST(CTYDatabaseBuild, RejectsTextsBelowTheValidityLimits)
{
    struct Case {
        const char *name;
        QString text;
        bool valid;
    };
    // The accepted row sits on the lower edge of both limits. The two rows after it each take one
    // off a single count while the other count stays sufficient, so both limits are tested
    // separately.
    const Case cases[] = {
        {"empty text", {}, false},
        {"HTML error page", u"<html><head><title>404 Not Found</title></head><body>Not here</body></html>"_s, false},
        {"301 prefixes and 101 calls", ctyFiller(301, 101), true},
        {"300 prefixes", ctyFiller(300, 101), false},
        {"100 exact calls", ctyFiller(301, 100), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto database = CTYDatabase::build(c.text);
        EXPECT_EQ(database.ok(), c.valid);
        // An unusable page and a file that is merely too small must give the same error.
        if (!database.ok()) {
            EXPECT_EQ(database.error().domain, u"CTY"_s);
            EXPECT_EQ(database.error().code, 1);
            EXPECT_EQ(database.error().description, u"Invalid CTY.DAT"_s);
        }
    }
}

TEST(CTYDatabaseBuild, FoldsEuropeanTurkeyIntoTAAndSkipsOtherStarredEntries)
{
    // A star before the primary prefix marks a record that is not an area of its own. The two
    // starred records here differ in treatment: *TA1 is folded into TA, while *IT9 leaves no
    // trace, neither of its prefix nor of its exact call.
    const CTYDatabase db = build(ctySample(uR"(Asiatic Turkey: 20: 39: AS: 39.18: -35.65: -2.0: TA:
    TA,TB;
European Turkey: 20: 39: EU: 41.02: -28.97: -2.0: *TA1:
    TA1;
Sicily: 15: 28: EU: 37.50: -14.00: -1.0: *IT9:
    IT9,=IT9ABC;
)"_s));
    // TA1 takes its area from TA but keeps the continent of its own record, so calls from the two
    // sides of TA differ in continent only.
    EXPECT_EQ(entry(db.prefixes(), u"TA1"_s), (CTYEntry{u"TA"_s, u"EU"_s}));
    EXPECT_EQ(entry(db.prefixes(), u"TA"_s), (CTYEntry{u"TA"_s, u"AS"_s}));
    EXPECT_EQ(db.areaNames().at(u"TA"_s), u"Asiatic Turkey"_s);
    // The file counts longitude positive to the west, so -35.65 in the text is stored as 35.65.
    EXPECT_EQ(db.areaCenters().at(u"TA"_s), (GeoPoint{39.18, 35.65}));
    EXPECT_FALSE(db.areaNames().contains(u"*TA1"_s));
    EXPECT_FALSE(entry(db.prefixes(), u"IT9"_s));
    EXPECT_FALSE(entry(db.exact(), u"IT9ABC"_s));
    EXPECT_FALSE(db.areaNames().contains(u"*IT9"_s));
}

TEST(CTYDatabaseBuild, ReadsAliasesWithTheirOverrides)
{
    // The alias lines mix the override forms: numbers in (), [], <> and ~~ are cut off the key,
    // while {} replaces the continent. Blanks around an alias and a line break within the list
    // must not matter. The "Too: short" record lacks fields, and the EE record after it is still
    // read, so one malformed record does not end the parsing.
    const CTYDatabase db = build(ctySample(uR"(United States: 05: 08: NA: 37.53: 91.67: 5.0: K:
    K,KG4(8)[11],(5),=K1ABC/KH6{OC},W<40.0/75.0>~-5.0~,  N{XX} , =VERSION,=VER20250101,
    =W1AW;
Antarctica: 13: 74: SA: -90.00: 0.00: 0.0: CE9:
    CE9,=KC4AAA;
Nowhere: 1: 1: XX: 0.00: 0.00: 0.0: XN:
    XN,=XN1A;
Too: short: record: XX;
Early: 1: 1: EU: 0.00: 0.00: 0.0: EE:
    W;
)"_s));
    EXPECT_EQ(entry(db.exact(), u"K1ABC/KH6"_s), (CTYEntry{u"K"_s, u"OC"_s}));
    EXPECT_EQ(entry(db.prefixes(), u"KG4"_s), (CTYEntry{u"K"_s, u"NA"_s}));
    // XX is accepted here although the same code as a record's continent makes the whole XN record
    // disappear.
    EXPECT_EQ(entry(db.prefixes(), u"N"_s), (CTYEntry{u"K"_s, u"XX"_s})) << "an alias continent is taken as written";
    EXPECT_EQ(entry(db.prefixes(), u"W"_s), (CTYEntry{u"EE"_s, u"EU"_s})) << "a later record replaces an entry";
    EXPECT_FALSE(entry(db.prefixes(), u""_s)) << "an alias that is only an override is ignored";
    // The plain =VERSION alias standing before the tag must not end up as the version.
    EXPECT_EQ(db.version(), u"VER20250101"_s);
    // The version tag also stays in the table as an ordinary exact call.
    EXPECT_EQ(entry(db.exact(), u"VER20250101"_s), (CTYEntry{u"K"_s, u"NA"_s}));
    EXPECT_EQ(entry(db.exact(), u"W1AW"_s), (CTYEntry{u"K"_s, u"NA"_s})) << "aliases continue on the next line";

    // The record says SA, yet both its prefix and its exact call are stored with AN.
    EXPECT_EQ(entry(db.prefixes(), u"CE9"_s), (CTYEntry{u"CE9"_s, u"AN"_s}));
    EXPECT_EQ(entry(db.exact(), u"KC4AAA"_s), (CTYEntry{u"CE9"_s, u"AN"_s}));

    EXPECT_FALSE(entry(db.prefixes(), u"XN"_s)) << "a continent outside the seven skips the record";
    EXPECT_FALSE(entry(db.exact(), u"XN1A"_s));
    EXPECT_FALSE(db.areaNames().contains(u"XN"_s));
}

TEST(CTYDatabaseBuild, StoresAreaCentresEastPositiveWhenTheyParseAndFit)
{
    struct Case {
        const char *name;
        QString latitude;
        QString longitude;
        std::optional<GeoPoint> centre;
    };
    // The hexadecimal value is 8, well within range, so only its notation can get it refused. A
    // nan compares false with any limit, so a test for "too large or too small" alone would let it
    // through.
    const Case cases[] = {
        {"west-positive longitude turned east-positive", u"52.00"_s, u"-10.00"_s, GeoPoint{52.0, 10.0}},
        {"signs and integers", u"+45"_s, u"120"_s, GeoPoint{45.0, -120.0}},
        {"limits included", u"-90.0"_s, u"180.0"_s, GeoPoint{-90.0, -180.0}},
        {"latitude out of range", u"95"_s, u"0"_s, std::nullopt},
        {"longitude out of range", u"0"_s, u"180.5"_s, std::nullopt},
        {"hexadecimal float", u"0x1p3"_s, u"0"_s, std::nullopt},
        {"infinity", u"inf"_s, u"0"_s, std::nullopt},
        {"not a number", u"0"_s, u"nan"_s, std::nullopt},
        {"text after the number", u"52.0N"_s, u"0"_s, std::nullopt},
        {"empty field", u""_s, u"0"_s, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CTYDatabase db =
            build(ctySample(u"Somewhere: 14: 27: EU: %1: %2: 0.0: XS:\n    XS;\n"_s.arg(c.latitude, c.longitude)));
        // A bad coordinate costs the area its centre only; the rest of the record stays.
        EXPECT_EQ(db.areaNames().at(u"XS"_s), u"Somewhere"_s) << "the name is stored in any case";
        const auto centre = db.areaCenters().find(u"XS"_s);
        if (c.centre) {
            // Fatal on purpose, because the next line dereferences the iterator.
            ASSERT_NE(centre, db.areaCenters().end());
            EXPECT_EQ(centre->second, *c.centre);
        } else {
            EXPECT_EQ(centre, db.areaCenters().end());
        }
    }
}

TEST(CTYDatabaseLookup, FollowsTheExactSlashAndLongestPrefixRules)
{
    // The K record carries aliases that would otherwise belong elsewhere. Its two long DL aliases
    // show whether the long alias matched (K) or the search fell back to the short one (DL), and
    // its slashed exact calls contradict what the slash rules would give.
    const CTYDatabase db = build(ctySample(uR"(Fed. Rep. of Germany: 14: 28: EU: 51.00: -10.00: -1.0: DL:
    DA,DL,=DL0XX/LH;
Canary Islands: 33: 36: AF: 28.32: 15.85: 0.0: EA8:
    EA8;
United States: 05: 08: NA: 37.53: 91.67: 5.0: K:
    K,W,=K1XYZ/KH6,=VP2V/K1ABC,DL1ABCDEFGH,DL2ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF,ÄÖ;
Hawaii: 31: 61: OC: 21.12: 157.48: 10.0: KH6:
    KH6;
British Virgin Islands: 08: 11: NA: 18.42: 64.62: 4.0: VP2V:
    VP2V;
Antarctica: 13: 74: SA: -90.00: 0.00: 0.0: CE9:
    CE9,=KC4AAA;
Italy: 15: 28: EU: 42.82: -12.58: -1.0: I:
    I;
Norway: 14: 18: EU: 61.00: -9.00: -1.0: LA:
    LA,LB,LH;
)"_s));
    struct Case {
        const char *name;
        QString call;
        // The area's primary prefix, not the alias that matched: KC4AAA gives CE9. Without a value
        // the call must resolve to nothing.
        std::optional<QString> prefix;
    };
    // With a slash, the shorter part decides wherever it stands, so EA8/DL1ABC and DL1ABC/EA8 both
    // give EA8. Parts of equal length (K1ABC/DL1AB, five each) or an unknown shorter part give
    // nothing, with no fallback to the longer part. /LH is dropped although LH is also a prefix of
    // LA, so IT9NCO/LH stays with I. The long aliases have 11 and 35 characters: a call of 36
    // characters reaches the second, one of 34 falls back to DL.
    const Case cases[] = {
        {"lower case resolves", u"dl1abc"_s, u"DL"_s},
        {"longest prefix wins", u"KH6ABC"_s, u"KH6"_s},
        {"unknown prefix", u"XX1ABC"_s, std::nullopt},
        {"empty call", u""_s, std::nullopt},
        {"angle brackets of a hashed call", u"<DL1ABC>"_s, u"DL"_s},
        {"blanks around", u" DL1ABC "_s, u"DL"_s},
        {"exact call beats its prefix", u"KC4AAA"_s, u"CE9"_s},
        {"portable suffix dropped", u"DL1ABC/P"_s, u"DL"_s},
        {"QRP suffix dropped", u"DL1ABC/QRP"_s, u"DL"_s},
        {"QRPP suffix dropped", u"DL1ABC/QRPP"_s, u"DL"_s},
        {"mobile suffix dropped", u"DL1ABC/M"_s, u"DL"_s},
        {"lighthouse suffix keeps the home entity", u"IT9NCO/LH"_s, u"I"_s},
        {"lighthouse and portable", u"IT9NCO/LH/P"_s, u"I"_s},
        {"operating from Norway signs LA", u"IT9NCO/LA"_s, u"LA"_s},
        {"a Norwegian LH call itself", u"LH1ABC"_s, u"LA"_s},
        {"several suffixes dropped", u"DL1ABC/M/P"_s, u"DL"_s},
        {"location prefix before the call", u"EA8/DL1ABC"_s, u"EA8"_s},
        {"location prefix after the call", u"DL1ABC/EA8"_s, u"EA8"_s},
        {"location prefix after the call, then portable", u"DL1ABC/EA8/P"_s, u"EA8"_s},
        {"maritime mobile", u"DL1ABC/MM"_s, std::nullopt},
        {"aeronautical mobile", u"DL1ABC/AM"_s, std::nullopt},
        {"call area digit", u"DL1ABC/4"_s, std::nullopt},
        {"equal lengths", u"K1ABC/DL1AB"_s, std::nullopt},
        {"shorter part unknown", u"XX/DL1ABC"_s, std::nullopt},
        {"three parts", u"EA8/DL1ABC/4"_s, std::nullopt},
        {"three parts in the exact list", u"DL0XX/LH"_s, u"DL"_s},
        {"exact slashed call beats the slash rules", u"K1XYZ/KH6"_s, u"K"_s},
        {"exact slashed call after dropping the suffix", u"K1XYZ/KH6/P"_s, u"K"_s},
        {"exact entry found before the slash handling", u"VP2V/K1ABC"_s, u"K"_s},
        {"the same shape without an exact entry", u"VP2V/K1ABD"_s, u"VP2V"_s},
        {"only a suffix", u"/P"_s, std::nullopt},
        {"prefix of eleven characters", u"DL1ABCDEFGHK"_s, u"K"_s},
        {"prefix of over thirty characters", u"DL2ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFG"_s, u"K"_s},
        {"prefix shorter than the long one", u"DL2ABCDEFGHIJKLMNOPQRSTUVWXYZABCDE"_s, u"DL"_s},
        {"non-ASCII prefix", u"äö1abc"_s, u"K"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = db.lookup(c.call);
        // Reduces the found entry to its prefix, so that found and missing results go through one
        // comparison.
        EXPECT_EQ(found ? std::optional<QString>(found->prefix) : std::nullopt, c.prefix) << c.call.toStdString();
    }
    EXPECT_EQ(db.lookup(u"kc4aaa"_s), (CTYEntry{u"CE9"_s, u"AN"_s}));
}

TEST(CTYDatabaseLookup, GivesTheContinentOfTheMatchingEntry)
{
    // UA9F{EU} belongs to the first record but is longer than the UA9 of the second. UA9FAA
    // therefore gives UA in EU, while UA9XAA matches only UA9 and gives AS.
    const CTYDatabase db = build(ctySample(uR"(European Russia: 16: 29: EU: 53.65: -41.37: -4.0: UA:
    R,U,=R1ANC{AN},UA9F{EU};
Asiatic Russia: 17: 30: AS: 55.88: -84.08: -7.0: UA9:
    UA9;
)"_s));
    EXPECT_EQ(db.lookup(u"R1ANC"_s), (CTYEntry{u"UA"_s, u"AN"_s}));
    EXPECT_EQ(db.lookup(u"UA9FAA"_s), (CTYEntry{u"UA"_s, u"EU"_s}));
    EXPECT_EQ(db.lookup(u"UA9XAA"_s), (CTYEntry{u"UA9"_s, u"AS"_s}));
    EXPECT_EQ(db.lookup(u"ДЛ1ABC"_s), std::nullopt) << "non-Latin calls resolve to nothing";
}

TEST(CTYDatabaseShipped, IsAValidCountryFileWithTheUsualCalls)
{
    const auto db = CTYDatabase::build(shippedCty());
    // Fatal, because the lines below dereference the result.
    ASSERT_TRUE(db.ok());
    EXPECT_GT(db->prefixes().size(), 300);
    EXPECT_GT(db->exact().size(), 100);
    EXPECT_EQ(db->version(), u"VER20230502"_s);
    EXPECT_EQ(db->areaNames().at(u"DL"_s), u"Fed. Rep. of Germany"_s);
    EXPECT_EQ(db->areaCenters().at(u"DL"_s), (GeoPoint{51.0, 10.0}));

    struct Case {
        const char *call;
        CTYEntry expected;
    };
    // These repeat the rules against real data: the shorter part wins on either side of the slash,
    // TA1 and TA2 share an area but not a continent, and 3A/4Z5KJ/LH first loses its suffix and
    // then goes by 3A.
    const Case cases[] = {
        {"DL1ABC", {u"DL"_s, u"EU"_s}},
        {"EA8/DL1ABC", {u"EA8"_s, u"AF"_s}},
        {"DL1ABC/EA8", {u"EA8"_s, u"AF"_s}},
        {"K1ABC/KH6", {u"KH6"_s, u"OC"_s}},
        {"KH6/K1ABC", {u"KH6"_s, u"OC"_s}},
        {"3A/4Z5KJ/LH", {u"3A"_s, u"EU"_s}},
        {"TA1ABC", {u"TA"_s, u"EU"_s}},
        {"TA2ABC", {u"TA"_s, u"AS"_s}},
        {"KC4/W3ASA", {u"CE9"_s, u"AN"_s}},
        {"JA1ABC", {u"JA"_s, u"AS"_s}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(db->lookup(QString::fromLatin1(c.call)), c.expected);
    }
}
