/*
 * Runs tables of message texts through validCall, analyseMessage, sender and addressedToMe and
 * compares the results with literal expectations. A row's text is turned from UTF-8 into a QString
 * inside the loop, and SCOPED_TRACE names the row in a failure message. The checks are EXPECTs, so
 * a failed row does not stop the rows after it. The tables hold the rules in examples: a change of
 * behaviour belongs in a row there.
 */
#include "radio/CallSign.h"
#include "radio/MessageText.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// Gives an engaged optional, even for "", so a row states "no value" by leaving the field out.
std::optional<QString> text(const char *value)
{
    return QString::fromUtf8(value);
}

} // namespace

TEST(CallSign, ValidCallIsTheCallShape)
{
    struct Case {
        const char *text;
        bool valid;
    };
    // The last two rows mark the length limit: AB and 22 digits make 24 characters and pass, one
    // digit more makes 25 and fails. K1 is refused as too short, ABCDEF for having no digit and
    // 123 for having no letter.
    const Case cases[] = {
        {"DL1ABC", true},       {"K1ABC/P", true},   {"EA8/DL1ABC", true}, {"VP2V/K1ABC/QRP", true},
        {"3DA0AB", true},       {"dl1abc", false},   {"K1", false},        {"ABCDEF", false},
        {"DL1ABC//P", false},   {"/DL1ABC", false},  {"DL1ABC/", false},   {" DL1ABC", false},
        {"DL1-ABC", false},     {"123", false},      {"ÄL1ABC", false},
        {"AB1234567890123456789012", true}, {"AB12345678901234567890123", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(validCall(QString::fromUtf8(c.text)), c.valid);
    }
}

TEST(MessageText, AnalysesMessages)
{
    struct Case {
        const char *name;
        const char *text;
        // The defaults from here on mean "not expected", and they are compared as well, so a
        // sender found where a row names none fails. Designated initialisers must follow the order
        // of declaration, which limits where a new member can go.
        std::optional<QString> sender = {};
        bool isCQ = false;
        std::optional<QString> qualifier = {};
        bool isPOTA = false;
        bool isSOTA = false;
        QString ending = {};
        std::optional<QString> locator = {};
    };
    // The qualifier is the second word of a CQ even when that word is the call: "CQ K1ABC FN42"
    // expects K1ABC as both sender and qualifier, "CQ DX K1ABC FN42" expects DX. RR73 has the
    // shape of a grid, yet is expected as an ending and not as a locator. The row with a tab has
    // two words when split at blanks, "DL1ABC\tK1ABC" and "RR73", so no sender results.
    const Case cases[] = {
        {.name = "empty text", .text = ""},
        {.name = "lone lower-case cq", .text = "cq", .isCQ = true},
        {.name = "plain CQ", .text = "CQ K1ABC FN42", .sender = text("K1ABC"), .isCQ = true,
         .qualifier = text("K1ABC"), .locator = text("FN42")},
        {.name = "directed CQ", .text = "CQ DX K1ABC FN42", .sender = text("K1ABC"), .isCQ = true,
         .qualifier = text("DX"), .locator = text("FN42")},
        {.name = "CQ POTA", .text = "CQ POTA W1XYZ FN31", .sender = text("W1XYZ"), .isCQ = true,
         .qualifier = text("POTA"), .isPOTA = true, .locator = text("FN31")},
        {.name = "CQ SOTA", .text = "CQ SOTA HB9ABC JN36", .sender = text("HB9ABC"), .isCQ = true,
         .qualifier = text("SOTA"), .isSOTA = true, .locator = text("JN36")},
        {.name = "direction word alone", .text = "CQ DX", .isCQ = true, .qualifier = text("DX")},
        {.name = "two-letter direction word", .text = "CQ NA K1ABC FN42", .sender = text("K1ABC"),
         .isCQ = true, .qualifier = text("NA"), .locator = text("FN42")},
        {.name = "lower-case CQ with grid", .text = "cq k1abc fn42", .sender = text("K1ABC"), .isCQ = true,
         .qualifier = text("K1ABC"), .locator = text("FN42")},
        {.name = "reply with grid", .text = "DL1ABC K1ABC FN42", .sender = text("K1ABC"), .locator = text("FN42")},
        {.name = "report", .text = "DL1ABC K1ABC -12", .sender = text("K1ABC")},
        {.name = "RR73", .text = "DL1ABC K1ABC RR73", .sender = text("K1ABC"), .ending = "RR73"},
        {.name = "73", .text = "DL1ABC K1ABC 73", .sender = text("K1ABC"), .ending = "73"},
        {.name = "RRR", .text = "DL1ABC K1ABC RRR", .sender = text("K1ABC"), .ending = "RRR"},
        {.name = "four words end nothing", .text = "DL1ABC K1ABC RR73 X", .sender = text("K1ABC")},
        {.name = "second word hashed", .text = "DL1ABC <K1ABC> -12"},
        {.name = "first word hashed", .text = "<DL1ABC> K1ABC -12", .sender = text("K1ABC")},
        {.name = "first word of letters only", .text = "HELLO K1ABC -12"},
        {.name = "QRZ start", .text = "QRZ K1ABC FN42", .sender = text("K1ABC"), .locator = text("FN42")},
        {.name = "DE start", .text = "DE K1ABC", .sender = text("K1ABC")},
        {.name = "grid is never the sender", .text = "DL1ABC FN42 -12"},
        {.name = "RR73 is never the sender", .text = "DL1ABC RR73"},
        {.name = "word without digits", .text = "DL1ABC ABCDEF"},
        {.name = "word longer than 24", .text = "DL1ABC AB1234567890123456789012X"},
        {.name = "portable sender", .text = "DL1ABC K1ABC/P FN42", .sender = text("K1ABC/P"), .locator = text("FN42")},
        {.name = "grid after another word", .text = "DL1ABC K1ABC R FN42", .sender = text("K1ABC")},
        {.name = "tabs split words but not the sender", .text = "DL1ABC\tK1ABC RR73"},
        {.name = "sender with 6-char grid", .text = "CQ K1ABC FN42AB", .sender = text("K1ABC"), .isCQ = true,
         .qualifier = text("K1ABC"), .locator = text("FN42AB")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const MessageAnalysis a = analyseMessage(QString::fromUtf8(c.text));
        EXPECT_EQ(a.sender, c.sender);
        // The separate sender function must agree with the analysis on the same text.
        EXPECT_EQ(sender(QString::fromUtf8(c.text)), c.sender);
        EXPECT_EQ(a.isCQ, c.isCQ);
        EXPECT_EQ(a.cqQualifier, c.qualifier);
        EXPECT_EQ(a.isPOTA, c.isPOTA);
        EXPECT_EQ(a.isSOTA, c.isSOTA);
        // QString compares a null and an empty string as equal, so either one satisfies a row
        // without an ending.
        EXPECT_EQ(a.ending, c.ending);
        // Compares the locator by its code, and keeps "no locator" apart from a locator with an
        // empty code.
        EXPECT_EQ(a.locator ? std::optional<QString>(a.locator->code()) : std::nullopt, c.locator);
    }
}

TEST(MessageText, AddressedToMeLooksAtTheFirstWord)
{
    struct Case {
        const char *text;
        bool expected;
    };
    // Any white space ends the first word here, including a tab or U+3000, and letter case and
    // angle brackets, even doubled, do not matter. A suffix does: DL1ABC/P is not DL1ABC.
    const Case cases[] = {
        {"DL1ABC K1ABC -12", true},     {"<DL1ABC> K1ABC -12", true}, {"<<DL1ABC>> K1ABC RR73", true},
        {"dl1abc k1abc 73", true},      {"\tDL1ABC\u3000K1ABC", true}, {"K1ABC DL1ABC -12", false},
        {"CQ DL1ABC JO62", false},      {"", false},                   {"   ", false},
        {"DL1ABC/P K1ABC -12", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(addressedToMe(QString::fromUtf8(c.text), u"DL1ABC"), c.expected);
    }
}
