/*
 * Checks the two JSON stages below a page. WavelogResponse::read turns a body into count, last id
 * and ADIF and refuses it when the record markers do not match the count. LargeJsonString::split
 * takes one string member out of a body and returns it decoded, together with the remaining JSON.
 * Its results are compared with those of QJsonDocument, and shapes outside its narrow range must
 * give no result.
 */
#include "dxcc/LargeJsonString.h"
#include "dxcc/WavelogResponse.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::Literals::StringLiterals;

namespace {

// A JSON string with its own quotes, to be pasted after a key. In the raw literal \r\n stays an
// escape that the reader decodes, so the ADIF has 18 + 4 + 19 + 2 = 43 characters. The second
// record has its tags in lower case, so counting two markers means ignoring case.
const QByteArray kTwoRecords = R"("<CALL:5>K1ABC<EOR>\r\n\r\n<call:6>DL1ABC<eor>\r\n")";

} // namespace

// Both counters may be JSON numbers or digit strings, with a sign as long as the value is not
// negative: "+15" reads as 15 and "-0" as 0. ADIF that is null or absent is accepted here with a
// count of 0 and gives an empty text.
TEST(WavelogResponse, ReadsCountsAsNumbersOrDigitStrings)
{
    const struct {
        const char *name;
        QByteArray body;
        qint64 count;
        qint64 lastID;
        qsizetype adifSize;
    } cases[] = {
        {"Wavelog's own answer: id as text",
         R"({"status":"successfull","message":"Export successfull","lastfetchedid":"1207","exported_qsos":2,"adif":)"
             + kTwoRecords + "}",
         2, 1207, 43},
        {"count as text, markers in any case",
         R"({"lastfetchedid":1207,"exported_qsos":"2","adif":)" + kTwoRecords + "}",
         2, 1207, 43},
        {"nothing new: adif null", R"({"lastfetchedid":1207,"exported_qsos":0,"adif":null})", 0, 1207, 0},
        {"nothing new: no adif key", R"({"lastfetchedid":"0","exported_qsos":0})", 0, 0, 0},
        {"signed digits", R"({"lastfetchedid":"+15","exported_qsos":"-0"})", 0, 15, 0},
        {"a whole number written with a fraction", R"({"lastfetchedid":15.0,"exported_qsos":0})", 0, 15, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto response = WavelogResponse::read(c.body);
        ASSERT_TRUE(response);
        EXPECT_EQ(response->count, c.count);
        EXPECT_EQ(response->lastID, c.lastID);
        EXPECT_EQ(response->adif.size(), c.adifSize);
    }
}

// The marker count has to equal exported_qsos exactly: the two records fail against 1 as well as
// against 3, and a marker broken by a line break does not count. A counter that is missing, null,
// negative, fractional or too large for qint64 refuses the whole answer instead of being read as
// 0.
TEST(WavelogResponse, RefusesAnswersThatCannotBeTrusted)
{
    const struct {
        const char *name;
        QByteArray body;
    } cases[] = {
        {"one marker more than reported", R"({"lastfetchedid":"9","exported_qsos":1,"adif":)" + kTwoRecords + "}"},
        {"one marker less than reported", R"({"lastfetchedid":"9","exported_qsos":3,"adif":)" + kTwoRecords + "}"},
        {"count without any ADIF", R"({"lastfetchedid":"9","exported_qsos":2})"},
        {"marker split by a line break", R"({"lastfetchedid":"9","exported_qsos":1,"adif":"<CALL:5>K1ABC<EO\r\nR>"})"},
        {"not JSON", "<html><body>Login</body></html>"},
        {"empty body", ""},
        {"an array", R"([{"lastfetchedid":"9","exported_qsos":0}])"},
        {"the failure answer", R"({"status":"failed","reason":"missing api key"})"},
        {"count missing", R"({"lastfetchedid":"9"})"},
        {"last id missing", R"({"exported_qsos":0})"},
        {"negative count", R"({"lastfetchedid":"9","exported_qsos":-1})"},
        {"negative id as text", R"({"lastfetchedid":"-9","exported_qsos":0})"},
        {"fraction", R"({"lastfetchedid":"9","exported_qsos":1.5})"},
        {"id with blanks", R"({"lastfetchedid":" 9","exported_qsos":0})"},
        {"id null", R"({"lastfetchedid":null,"exported_qsos":0})"},
        {"count as boolean", R"({"lastfetchedid":"9","exported_qsos":false})"},
        {"id beyond 64 bits", R"({"lastfetchedid":"99999999999999999999","exported_qsos":0})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto response = WavelogResponse::read(c.body);
        ASSERT_FALSE(response);
        EXPECT_EQ(response.error(), WavelogError::response);
    }
}

TEST(LargeJsonString, DecodesTheMemberAsTheJsonReaderDoes)
{
    // Each ä takes two bytes in UTF-8, so the run is 80,000 bytes long and a cut at a fixed byte
    // position can fall inside a character. The x and the escaped line break at the end show that
    // decoding goes on correctly after the run.
    const QByteArray longUmlauts = QByteArray("\"") + QString(40'000, QChar(u'ä')).toUtf8() + "x\\n\"";
    const struct {
        const char *name;
        QByteArray body;
    } cases[] = {
        {"every escape", R"({"adif":"a\"b\\c\/d\b\f\n\r\t"})"},
        {"escaped units, a pair and a lone surrogate", R"({"adif":"\u00e4\u20AC\uD83D\uDE00\uD800x"})"},
        {"UTF-8 as written", "{\"adif\":\"J\xC3\xBCrgen \xE2\x9C\x93 \xF0\x9F\x98\x80\"}"},
        {"a run longer than a piece, characters across the cuts", "{\"adif\":" + longUmlauts + "}"},
        {"between values with braces and quotes in strings",
         R"( { "x" : {"y":["}",{"z":"\"]"}]} , "adif" : "<EOR>" , "n" : -1.5e3 , "t":true } )"},
        {"the empty string", R"({"exported_qsos":0,"adif":""})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto split = LargeJsonString::split(c.body, "adif");
        ASSERT_TRUE(split);
        const QJsonObject whole = QJsonDocument::fromJson(c.body).object();
        // QJsonDocument gives an empty object for invalid JSON, so a mistyped case would otherwise
        // compare against nothing.
        ASSERT_FALSE(whole.isEmpty()) << "the case itself is valid JSON";
        EXPECT_EQ(split->value, whole.value(u"adif"_s).toString());
        QJsonObject rest = whole;
        // The member stays in the rest with an empty string as its value. Both sides are compared
        // as parsed objects, so spacing and member order do not matter.
        rest.insert(u"adif"_s, QString());
        EXPECT_EQ(QJsonDocument::fromJson(split->rest).object(), rest);
    }
}

// No result comes back for broken JSON, but also not for valid JSON outside the plain shape, such
// as an array or a null member. The name written with escapes decodes to adif as well, so that
// body really holds the member twice and a plain byte search would miss one of them.
TEST(LargeJsonString, LeavesAnythingUnusualToTheJsonReader)
{
    const struct {
        const char *name;
        QByteArray body;
    } cases[] = {
        {"an array", R"(["adif"])"},
        {"no such member", R"({"lastfetchedid":"9"})"},
        {"the member twice", R"({"adif":"a","adif":"b"})"},
        {"not a string", R"({"adif":null})"},
        {"a name written with escapes", R"({"ad\u0069f":"a","adif":"b"})"},
        {"a control character", "{\"adif\":\"a\tb\"}"},
        {"invalid UTF-8", "{\"adif\":\"\xC3(\"}"},
        {"an encoded surrogate", "{\"adif\":\"\xED\xA0\x80\"}"},
        {"an unknown escape", R"({"adif":"\x41"})"},
        {"a short unicode escape", R"({"adif":"\u12"})"},
        {"unterminated", R"({"adif":"abc)"},
        {"something after the object", R"({"adif":"a"} x)"},
        {"a missing comma", R"({"n":1 "adif":"a"})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(LargeJsonString::split(c.body, "adif"));
    }
}
