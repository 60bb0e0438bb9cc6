#include "dxcc/WavelogResponse.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::Literals::StringLiterals;

namespace {

const QByteArray kTwoRecords = R"("<CALL:5>K1ABC<EOR>\r\n\r\n<call:6>DL1ABC<eor>\r\n")";

} // namespace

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
