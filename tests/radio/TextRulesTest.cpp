/*
 * Pins the text helpers to exact results: white space, trimming and splitting, case mapping, UTF-8
 * decoding and number parsing. The rows sit on the edges of each rule, such as the code points
 * next to a white space character or the first number beyond 64 bits. Input that does not parse is
 * expected as std::nullopt, which keeps it apart from a parsed zero.
 */
#include "radio/TextRules.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::Literals::StringLiterals;

TEST(TextRules, WhiteSpaceIsExactlyTheUnicodeSet)
{
    // The run 0x2000 to 0x200A is sampled at its two ends and in the middle; the other values are
    // listed singly.
    const char16_t white[] = {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x2005, 0x200A,
                              0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
    // The cast to int makes a failure print the code unit as a hexadecimal number.
    for (char16_t c : white)
        EXPECT_TRUE(isWhiteSpace(c)) << std::hex << int(c);
    // Neighbours and look-alikes that are not white space: zero-width space, BOM, NUL, 0x1F.
    const char16_t notWhite[] = {0x00, 0x08, 0x0E, 0x1F, 0x21, 0x84, 0x86, 0x200B, 0xFEFF, 0x2060, 0x180E};
    for (char16_t c : notWhite)
        EXPECT_FALSE(isWhiteSpace(c)) << std::hex << int(c);
}

TEST(TextRules, TrimsAndSplitsAtAnyWhiteSpace)
{
    EXPECT_EQ(trimmed(u"\u3000\t kn05bx \u2028\n"), u"kn05bx");
    EXPECT_EQ(trimmed(u" \t "), u"");

    const Words words = splitWhiteSpace(u"  CQ\u00A0DX\t\tK1ABC\u2003FN42 ");
    // Must stop the test on a wrong count, because the lines below index up to words[3]. The two
    // tabs count as one separator and the outer blanks give no empty words.
    ASSERT_EQ(words.size(), 4);
    EXPECT_EQ(words[0], u"CQ");
    EXPECT_EQ(words[1], u"DX");
    EXPECT_EQ(words[3], u"FN42");

    // Blank splitting separates only at U+0020.
    const Words blanks = splitBlanks(u"CQ\tDX  K1ABC");
    // The two blanks before K1ABC give no empty word between them, and the tab stays inside the
    // first word.
    ASSERT_EQ(blanks.size(), 2);
    EXPECT_EQ(blanks[0], u"CQ\tDX");
    EXPECT_TRUE(splitWhiteSpace(u"").isEmpty());
}

TEST(TextRules, UpperCasingIsFullAndLocaleIndependent)
{
    EXPECT_EQ(upperCased(u"dl1abc/p"), u"DL1ABC/P");
    // Full case mapping can lengthen a text: six characters become seven here, so a mapping
    // character by character would not do.
    EXPECT_EQ(upperCased(u"straße"), u"STRASSE");
    EXPECT_EQ(upperCased(u"istanbul"), u"ISTANBUL"); // no Turkish dotted capital I
    EXPECT_EQ(lowerCased(u"20M"), u"20m");
}

TEST(TextRules, Utf8ReplacesEachMaximalInvalidSequenceOnce)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        QString expected;
    };
    // One U+FFFD stands for the longest start of a valid sequence. F0 9F 98 could still have
    // become a character and gives one; ED A0 80 gives three, because A0 may not follow ED and
    // neither A0 nor 80 can start a character. The last row splits its literal because "\xFFA"
    // would be read as a single hex escape.
    const Case cases[] = {
        {"ascii", "CQ K1ABC", u"CQ K1ABC"_s},
        {"two-byte character", "J\xC3\xBCrgen", u"Jürgen"_s},
        {"four-byte character", "\xF0\x9F\x98\x81", QString::fromUcs4(U"\U0001F601")},
        {"lone continuation bytes", "\x80\x80", u"\uFFFD\uFFFD"_s},
        {"lead byte cut by ascii", "a\xC3(b", u"a\uFFFD(b"_s},
        {"truncated four-byte sequence", "\xF0\x9F\x98", u"\uFFFD"_s},
        {"truncated at end after valid", "ok\xE2\x82", u"ok\uFFFD"_s},
        {"overlong two-byte form", "\xC0\xAF", u"\uFFFD\uFFFD"_s},
        {"overlong three-byte form", "\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD"_s},
        {"surrogate half", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"_s},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"_s},
        {"invalid lead byte", "\xFF" "A", u"\uFFFDA"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeUtf8(c.bytes), c.expected);
    }
}

TEST(TextRules, ParsesUnsignedDecimalNumbers)
{
    struct Case {
        const char16_t *text;
        std::optional<quint64> expected;
    };
    // A minus sign is accepted as long as the value is zero. The largest 64-bit value,
    // 18446744073709551615, parses, and one more gives nullopt instead of wrapping round to 0.
    const Case cases[] = {
        {u"2238", 2238},     {u"+2238", 2238},   {u"-0", 0},        {u"-00", 0},
        {u"-5", std::nullopt}, {u" 2238", std::nullopt}, {u"2238 ", std::nullopt}, {u"", std::nullopt},
        {u"+", std::nullopt},  {u"1e3", std::nullopt},    {u"14.074", std::nullopt},
        {u"18446744073709551615", 18446744073709551615ull}, {u"18446744073709551616", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(parseUnsigned(c.text), c.expected);
    }
    // The second argument is an inclusive upper limit.
    EXPECT_EQ(parseUnsigned(u"65535", 65535), 65535u);
    EXPECT_EQ(parseUnsigned(u"65536", 65535), std::nullopt);
}

TEST(TextRules, ParsesPlainDecimalNumbersOnly)
{
    struct Case {
        const char16_t *text;
        std::optional<double> expected;
    };
    // The values are compared exactly, so the parser must arrive at the same double as the
    // compiler does for the literal. Hexadecimal floats, inf and nan are refused although C's
    // strtod would take them.
    const Case cases[] = {
        {u"14.0745", 14.0745}, {u"-10.00", -10.0}, {u"+52", 52.0},      {u".5", 0.5}, {u"5.", 5.0},
        {u"1e3", 1000.0},      {u"1E-3", 0.001},   {u"1e", std::nullopt}, {u" 1", std::nullopt}, {u"1 ", std::nullopt},
        {u"0x1p3", std::nullopt}, {u"inf", std::nullopt}, {u"nan", std::nullopt}, {u"", std::nullopt},
        {u"-", std::nullopt},  {u"1.2.3", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(parseDecimal(c.text), c.expected);
    }
}
