/*
 * Tests the way of a reception report from payload bytes to an accepted spot or a reason for
 * rejecting it. The intake tests alter one realistic report, serialise it and pass it through
 * intakeSpot(). The payload tests hold the hand-written scanner to Qt's JSON parser: qtReading()
 * supplies the expected fields, so the two readings must agree on good, odd and broken input
 * alike. The remaining tests cover the diagnostics line and the texts of the feed states. Times
 * are measured against the fixed kNow, which keeps the results independent of the system clock.
 */
#include "support/Printers.h"

#include "common/UIStrings.h"
#include "feed/FeedState.h"
#include "feed/SpotCounters.h"
#include "feed/SpotIntake.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>

using namespace quorvel;
using namespace std::chrono_literals;

namespace {

// A report as the feed sends it: G6EES heard by KB3Z on 17 m, 90 s before "now".
constexpr double kSent = 1786544894;
// The 90 s between sending and now are part of the arithmetic in the time tests: an age of 600 s
// is kSent + 90 - 600.
const Timestamp kNow = timestampFromSeconds(kSent + 90);
const QString kOwnCall = QStringLiteral("G6EES");

// Gives a new object on each call, so a case can change or remove members without affecting the
// next one.
QJsonObject realSpot()
{
    return QJsonDocument::fromJson(R"({"sq":71648822779,"f":18101342,"md":"FT8","rp":-2,"t":1786544894,)"
                                   R"("t_tx":1786544894,"sc":"G6EES","sl":"IO91FM","rc":"KB3Z","rl":"FN20GE",)"
                                   R"("sa":223,"ra":291,"b":"17m"})")
        .object();
}

// The defaults are the result expected from the unchanged report, so a row states just what its
// change alters. Designated initialisers must follow the order of these fields.
struct Case {
    const char *name = "";
    // A row has to supply this even when nothing changes, as "a real report" does with an empty
    // lambda: calling an empty std::function throws.
    std::function<void(QJsonObject &)> change = {};
    // Empty means that the report is accepted; the fields below are compared in that case alone.
    std::optional<SpotRejection> rejection = {};
    Key key = {"KB3Z", "17m", "FT8"};
    std::optional<int> snr = -2;
    double time = kSent;
    std::optional<QString> locator = QStringLiteral("FN20GE");
};

// What Qt's JSON parser makes of a payload: the reading the scanner has to agree with.
std::optional<SpotFields> qtReading(const QByteArray &payload)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
    // Valid JSON whose top level is an array, text or number counts as unreadable too, just like a
    // syntax error.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return spotFields(document.object());
}

// Every case goes through the feed's way in, the payload bytes, and is read as Qt reads it too.
void checkCases(std::initializer_list<Case> cases)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject spot = realSpot();
        c.change(spot);
        // Serialising the changed object sends the case through the parsing of bytes as well,
        // instead of handing finished fields to the intake.
        const QByteArray payload = QJsonDocument(spot).toJson(QJsonDocument::Compact);
        // Runs before the verdict is looked at, so payloads of rejected reports are compared with
        // Qt's reading too.
        EXPECT_EQ(readSpotPayload(payload), qtReading(payload)) << payload.toStdString();
        const auto result = intakeSpot(payload, kOwnCall, kNow);
        if (c.rejection) {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error(), *c.rejection) << spotRejectionText(result.error()).toStdString();
            // A rejected report has no result to inspect, so the comparisons below would read a
            // value that is not there.
            continue;
        }
        ASSERT_TRUE(result) << spotRejectionText(result.error()).toStdString();
        EXPECT_EQ(result->key, c.key);
        EXPECT_EQ(result->report.snr, c.snr);
        EXPECT_EQ(result->report.time, timestampFromSeconds(c.time));
        // Both sides are reduced to an optional text, so a missing locator and a wrong one both
        // show up in a single comparison.
        EXPECT_EQ(result->report.locator ? std::optional(result->report.locator->code()) : std::nullopt, c.locator);
        EXPECT_FALSE(result->report.isCQ || result->report.addressedToMe || result->report.isPOTA
                     || result->report.isSOTA || !result->report.ending.isEmpty())
            << "remote reports carry no message properties";
    }
}

} // namespace

namespace quorvel {
// GoogleTest finds PrintTo() by argument-dependent lookup, so it must stand in the namespace of
// the type it prints, not in the unnamed one above.
void PrintTo(const Key &key, std::ostream *os)
{
    *os << key.call.toStdString() << '|' << key.band.toStdString() << '|' << key.mode.toStdString();
}
void PrintTo(const SpotFields &f, std::ostream *os)
{
    // Texts are quoted and absent values printed as a bare dash, which keeps an empty text, "",
    // apart from a missing one in a failure message.
    const auto text = [](const std::optional<QString> &t) { return t ? '"' + t->toStdString() + '"' : std::string("-"); };
    const auto number = [](std::optional<double> n) { return n ? std::to_string(*n) : std::string("-"); };
    *os << "sc=" << text(f.sc) << " rc=" << text(f.rc) << " md=" << text(f.md) << " rl=" << text(f.rl)
        << " b=" << text(f.b) << " t_tx=" << number(f.tTx) << " t=" << number(f.t) << " rp=" << number(f.rp)
        << " f=" << number(f.fNumber) << '/' << text(f.fText);
}
} // namespace quorvel

TEST(SpotIntake, ChecksTheSenderAndTheReceiver)
{
    // Upper and lower case are treated alike for both calls, and the receiver comes out in
    // capitals: "kb3z/p" becomes "KB3Z/P". Blanks are not trimmed from the receiver, so "KB3Z " is
    // rejected. A sender of the wrong JSON type counts as another sender, the same as a missing
    // one.
    checkCases({
        {.name = "a real report", .change = [](QJsonObject &) {}},
        {.name = "own call in lower case", .change = [](QJsonObject &s) { s["sc"] = "g6ees"; }},
        {.name = "another sender",
         .change = [](QJsonObject &s) { s["sc"] = "DL1ABC"; }, .rejection = SpotRejection::OtherSender},
        {.name = "no sender",
         .change = [](QJsonObject &s) { s.remove("sc"); }, .rejection = SpotRejection::OtherSender},
        {.name = "sender as a number",
         .change = [](QJsonObject &s) { s["sc"] = 6; }, .rejection = SpotRejection::OtherSender},
        {.name = "receiver in lower case",
         .change = [](QJsonObject &s) { s["rc"] = "kb3z/p"; }, .key = {"KB3Z/P", "17m", "FT8"}},
        {.name = "receiver without a digit",
         .change = [](QJsonObject &s) { s["rc"] = "KBZZ"; }, .rejection = SpotRejection::InvalidReceiver},
        {.name = "receiver with a blank",
         .change = [](QJsonObject &s) { s["rc"] = "KB3Z "; }, .rejection = SpotRejection::InvalidReceiver},
        {.name = "no receiver",
         .change = [](QJsonObject &s) { s.remove("rc"); }, .rejection = SpotRejection::InvalidReceiver},
    });
}

TEST(SpotIntake, FindsBandAndMode)
{
    // Without a band the frequency decides: 18101342 Hz falls in 17m, and 14074000 falls in 20m
    // even when it arrives as text. 13000000 lies in no band of the plan and is rejected. The
    // mode, unlike the receiver, is trimmed and capitalised, so " ft4\n" gives "FT4", and one that
    // is blank after trimming counts as missing.
    checkCases({
        {.name = "frequency when the band is missing", .change = [](QJsonObject &s) { s.remove("b"); }},
        {.name = "frequency as text",
         .change = [](QJsonObject &s) { s.remove("b"); s["f"] = "14074000"; }, .key = {"KB3Z", "20m", "FT8"}},
        {.name = "frequency outside the plan",
         .change = [](QJsonObject &s) { s.remove("b"); s["f"] = 13000000; },
         .rejection = SpotRejection::NoBand},
        {.name = "neither band nor frequency",
         .change = [](QJsonObject &s) { s.remove("b"); s.remove("f"); }, .rejection = SpotRejection::NoBand},
        {.name = "mode in lower case with blanks",
         .change = [](QJsonObject &s) { s["md"] = " ft4\n"; }, .key = {"KB3Z", "17m", "FT4"}},
        {.name = "blank mode", .change = [](QJsonObject &s) { s["md"] = " \t"; }, .rejection = SpotRejection::NoMode},
        {.name = "mode as a number", .change = [](QJsonObject &s) { s["md"] = 8; }, .rejection = SpotRejection::NoMode},
        {.name = "no mode", .change = [](QJsonObject &s) { s.remove("md"); }, .rejection = SpotRejection::NoMode},
    });
}

TEST(SpotIntake, TakesTheTimeAndKeepsItWithinTheWindow)
{
    // The window runs from 600 s back to 5 s ahead, both ends included: kSent + 95 is 5 s after
    // kNow and passes, kSent + 96 does not. The row with 600.001 s shows that fractions of a
    // second count. The values ±1e300 fit no 64-bit integer, yet they must still land on the
    // correct side of the window. t_tx wins over t when it is a number; as text it is passed over
    // rather than converted.
    checkCases({
        {.name = "t_tx preferred", .change = [](QJsonObject &s) { s["t"] = kSent - 30; }},
        {.name = "t when t_tx is text",
         .change = [](QJsonObject &s) { s["t_tx"] = "1786544894"; s["t"] = kSent + 1.5; }, .time = kSent + 1.5},
        {.name = "t when t_tx is missing",
         .change = [](QJsonObject &s) { s.remove("t_tx"); s["t"] = kSent + 2; }, .time = kSent + 2},
        {.name = "no time",
         .change = [](QJsonObject &s) { s.remove("t_tx"); s.remove("t"); }, .rejection = SpotRejection::NoTime},
        {.name = "599 s old", .change = [](QJsonObject &s) { s["t_tx"] = kSent + 90 - 599; }, .time = kSent + 90 - 599},
        {.name = "600 s old", .change = [](QJsonObject &s) { s["t_tx"] = kSent + 90 - 600; }, .time = kSent + 90 - 600},
        {.name = "600.001 s old",
         .change = [](QJsonObject &s) { s["t_tx"] = kSent + 90 - 600.001; },
         .rejection = SpotRejection::TooOld},
        {.name = "601 s old",
         .change = [](QJsonObject &s) { s["t_tx"] = kSent + 90 - 601; }, .rejection = SpotRejection::TooOld},
        {.name = "5 s ahead", .change = [](QJsonObject &s) { s["t_tx"] = kSent + 95; }, .time = kSent + 95},
        {.name = "6 s ahead",
         .change = [](QJsonObject &s) { s["t_tx"] = kSent + 96; }, .rejection = SpotRejection::InFuture},
        {.name = "absurdly far ahead",
         .change = [](QJsonObject &s) { s["t_tx"] = 1e300; }, .rejection = SpotRejection::InFuture},
        {.name = "absurdly far back",
         .change = [](QJsonObject &s) { s["t_tx"] = -1e300; }, .rejection = SpotRejection::TooOld},
    });
}

TEST(SpotIntake, ReadsReportAndLocatorWhenUsable)
{
    // A report or locator that cannot be used leaves its field empty and does not reject the spot.
    // Fractions are cut towards zero, so -7.9 gives -7, not -8, and 1e20 gives nothing because it
    // is outside the range of int. The lower-case locator row keeps the default expectation, so
    // "fn20ge" has to come out as "FN20GE".
    checkCases({
        {.name = "no report", .change = [](QJsonObject &s) { s.remove("rp"); }, .snr = std::nullopt},
        {.name = "report as text", .change = [](QJsonObject &s) { s["rp"] = "-5"; }, .snr = std::nullopt},
        {.name = "fractional report", .change = [](QJsonObject &s) { s["rp"] = -7.9; }, .snr = -7},
        {.name = "report beyond any int", .change = [](QJsonObject &s) { s["rp"] = 1e20; }, .snr = std::nullopt},
        {.name = "locator in lower case", .change = [](QJsonObject &s) { s["rl"] = "fn20ge"; }},
        {.name = "invalid locator", .change = [](QJsonObject &s) { s["rl"] = "FN2"; }, .locator = std::nullopt},
        {.name = "no locator", .change = [](QJsonObject &s) { s.remove("rl"); }, .locator = std::nullopt},
    });
}

TEST(SpotIntake, RejectsAPayloadThatIsNoObject)
{
    // The last payload lacks its closing brace: a readable start is not enough, even though the
    // sender in it is complete.
    for (const QByteArray &payload : {QByteArray(), QByteArray("not json"), QByteArray("[1,2]"), QByteArray("\"sc\""),
                                     QByteArray(R"({"sc":"G6EES")")}) {
        SCOPED_TRACE(payload.toStdString());
        const auto result = intakeSpot(payload, kOwnCall, kNow);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), SpotRejection::NotAnObject);
    }
}

// The scanner reads the payloads the feed really sends itself, without a JSON document.
TEST(SpotPayload, ReadsTheFeedsPayloadsInOnePass)
{
    // QJsonObject writes its members sorted by name, so the first payload tests sorted members and
    // the second the same report in another order. The third adds white space between tokens,
    // fractions and unknown members holding null, true and false. An empty object is also valid,
    // giving fields that are all absent.
    const QByteArray payloads[] = {
        QJsonDocument(realSpot()).toJson(QJsonDocument::Compact),
        R"({"sq":71648822779,"f":18101342,"md":"FT8","rp":-2,"t":1786544894,"t_tx":1786544894,"sc":"G6EES",)"
        R"("sl":"IO91FM","rc":"KB3Z","rl":"FN20GE","sa":223,"ra":291,"b":"17m"})",
        " {\r\n\t\"sc\" : \"G6EES\" ,\"rp\":-0.5, \"t\":1786544894.25,\"x\":null,\"y\":true,\"z\":false} \n",
        "{}",
    };
    for (const QByteArray &payload : payloads) {
        SCOPED_TRACE(payload.toStdString());
        const auto scanned = scanPlainSpot(payload);
        // An empty result here would not make readSpotPayload() wrong, as the general parser could
        // step in; this test demands that the scanner does the work itself.
        ASSERT_TRUE(scanned) << "left to the general parser";
        EXPECT_EQ(scanned, qtReading(payload));
    }
    // Comparing with Qt shows agreement alone; the values spelled out here would also catch an
    // error shared by both readings.
    const auto fields = scanPlainSpot(payloads[0]);
    EXPECT_EQ(fields->sc, "G6EES");
    EXPECT_EQ(fields->fNumber, 18101342.0);
    // The frequency has separate number and text fields, and a JSON number fills just the first.
    EXPECT_EQ(fields->fText, std::nullopt);
    EXPECT_EQ(fields->tTx, kSent);
    EXPECT_EQ(fields->rp, -2.0);
}

// Whatever the scanner does not take on, Qt's parser reads: the fields come out the same for
// every quirk of JSON and of Qt's reading of it, and for every malformation.
TEST(SpotPayload, AgreesWithQtsParserOnEveryPayload)
{
    // The expected fields are not listed, because Qt's own reading supplies them; a new oddity can
    // be added as a bare payload. The literal with \x01 is split in two since the E's after it are
    // hexadecimal digits and would otherwise be taken into the escape.
    const char *const payloads[] = {
        R"({"sc":"G6EES","sc":"DL1ABC"})",          // the last member of a name counts
        R"({"t":1,"t":"1"})",                       // also when its type differs
        R"({"f":14074000,"f":"14074000"})",
        R"({"f":"14074000","f":14074000})",
        R"({"rc":"KB3Z","rc":null})",
        R"({"\u0073c":"G6EES","r\u0063":"K\u00e9"})", // escapes in names and texts
        R"({"md":"F\tT8\n","rl":"\ud800","b":"\x"})",
        ("{\"sc\":\"G6\x01" "EES\"}"),               // a control character
        "{\"sc\":\"Gr\xc3\xbc\xc3\x9f\"}",                // UTF-8
        "{\"sc\":\"G\xff\"}",                         // not UTF-8
        "\xef\xbb\xbf{\"sc\":\"G6EES\"}",              // a byte-order mark
        R"({"t":1e3,"rp":-1E-2,"f":1.5e7})",        // exponents
        R"({"t":.5,"rp":1.,"f":-.5})",              // forms Qt's parser lets through
        R"({"t":01})", R"({"t":-})", R"({"t":1e})", R"({"t":+1})", R"({"t":0x10})", R"({"t":1.5.3})",
        R"({"t":1e400})", R"({"t":1e-400})", R"({"t":1e-310})",
        R"({"t":12345678901234567890})", R"({"t":123456789012345678})", R"({"t":1234567890123456789})",
        R"({"t":0.1234567890123456789})", R"({"t":-9223372036854775809})", R"({"rp":-0})", R"({"rp":-0.0})",
        R"({"sa":{"x":[1,{"y":2}]},"sc":"G6EES"})", // nesting under other keys
        R"({"sc":["G6EES"]})", R"({"t":{"t":1}})",
        R"({"sc":"G6EES",})", R"({,"sc":"G6EES"})", R"({"sc" "G6EES"})", R"({"sc":})", R"({sc:"G6EES"})",
        R"({"sc":'G6EES'})", R"({"sc":"G6EES"}x)", R"({"sc":"G6EES"} {})", "{\"sc\":\"G6EES\"}\f",
        R"({"sc":tru})", R"({"sc":nul})", R"({"sc":True})", R"({"sc":"G6EES)",
        R"([{"sc":"G6EES"}])", R"("{}")", "", " ", "{", "}", "null", "1",
    };
    // Building a QByteArray from a plain pointer stops at the first NUL, so the two payloads that
    // contain one are added below with an explicit length of 15 bytes.
    QList<QByteArray> all(std::begin(payloads), std::end(payloads));
    all.append(QByteArray("{\"sc\":\"G6EES\"}\0", 15)); // a NUL after the object
    all.append(QByteArray("{\"sc\":\"G6\0EES\"}", 15)); // a NUL inside a text
    for (const QByteArray &payload : all) {
        SCOPED_TRACE(payload.toStdString());
        EXPECT_EQ(readSpotPayload(payload), qtReading(payload));
    }
}

TEST(SpotPayload, AgreesWithQtsParserOnCutAndDamagedPayloads)
{
    const QByteArray real = QJsonDocument(realSpot()).toJson(QJsonDocument::Compact);
    // Cuts the report after 0 bytes, 1 byte and so on up to one byte short of its end, which stops
    // inside names, texts, numbers and between tokens.
    for (qsizetype size = 0; size < real.size(); ++size) {
        SCOPED_TRACE(size);
        const QByteArray cut = real.first(size);
        // An assertion rather than an expectation: the first disagreement ends the test, instead
        // of flooding the output with one failure per position.
        ASSERT_EQ(readSpotPayload(cut), qtReading(cut)) << cut.toStdString();
    }
    // Every byte replaced in turn by characters that mean something to JSON or to the scanner.
    const char replacements[] = {'"', '\\', '{', '}', '[', ',', ':', '.', '-', 'e', '0', '9', ' ', '\x01', '\x80'};
    for (qsizetype at = 0; at < real.size(); ++at) {
        for (const char c : replacements) {
            // The copy is made anew for each replacement, so a payload differs from the real one
            // in at most one byte; where the replacement equals the old byte, it stays intact.
            QByteArray damaged = real;
            damaged[at] = c;
            SCOPED_TRACE(damaged.toStdString());
            ASSERT_EQ(readSpotPayload(damaged), qtReading(damaged));
        }
    }
}

TEST(SpotCounters, WritesTheDiagnosticsLineInBothLanguages)
{
    SpotCounters counters;
    // Before the first message there is no age to show, so a dash stands in its place instead of 0
    // s.
    EXPECT_EQ(counters.diagnostics(kNow),
              (Bilingual{"MQTT: 0 empfangen · 0 übernommen · letzte Meldung: —",
                         "MQTT: 0 received · 0 accepted · last message: —"}));

    // Received and accepted are counted separately: two messages arrive and one is taken on, hence
    // 2 and 1 below.
    counters.countReceived(kNow);
    counters.countAccepted();
    counters.countReceived(kNow);
    EXPECT_EQ(counters.diagnostics(kNow),
              (Bilingual{"MQTT: 2 empfangen · 1 übernommen · letzte Meldung: 0 s",
                         "MQTT: 2 received · 1 accepted · last message: 0 s"}));
    // Ages are cut to whole seconds, not rounded: 5999 ms gives 5 s.
    EXPECT_EQ(counters.diagnostics(kNow + 5999ms).en, "MQTT: 2 received · 1 accepted · last message: 5 s");
    EXPECT_EQ(counters.diagnostics(kNow - 3s).en, "MQTT: 2 received · 1 accepted · last message: 0 s")
        << "a clock set back never shows a negative age";

    counters.reset();
    // Comparing with a fresh object also covers the time of the last message, which a check of the
    // two counts would miss.
    EXPECT_EQ(counters, SpotCounters{});
}

TEST(FeedState, NamesEveryStateInGermanWithItsEnglishForm)
{
    struct Case {
        FeedState state;
        const char *german;
        const char *english;
    };
    const Case cases[] = {
        {FeedState::NotStarted, "PSK Reporter: nicht gestartet", "PSK Reporter: not started"},
        {FeedState::Connecting, "PSK Reporter: verbinde …", "PSK Reporter: connecting …"},
        {FeedState::Live, "PSK Reporter: live verbunden", "PSK Reporter: connected live"},
        {FeedState::Reconnecting, "PSK Reporter: unterbrochen – neuer Versuch in 10 s",
         "PSK Reporter: disconnected – retrying in 10 s"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.german);
        EXPECT_EQ(feedStateText(c.state), QString::fromUtf8(c.german));
        // The English form is looked up from the German text, so a changed German wording needs
        // its translation entry changed with it.
        EXPECT_EQ(UIStrings::englishOf(feedStateText(c.state)), QString::fromUtf8(c.english));
        EXPECT_EQ(feedStateIsLive(c.state), c.state == FeedState::Live);
    }
}
