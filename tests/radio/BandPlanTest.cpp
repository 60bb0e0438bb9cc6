/*
 * Checks how a band name is found, first from a frequency in hertz and then from the JSON object
 * of a reception report. A report can carry a band text, a frequency or both, and the frequency
 * may be a number or a text. Both tests expect an empty optional where no band can be told.
 */
#include "radio/BandPlan.h"

#include <QJsonDocument>

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace quorvel;

TEST(BandPlan, MapsDialFrequenciesToBands)
{
    struct Case {
        quint64 hertz;
        std::optional<QString> band;
    };
    // Band edges belong to the band: 1,800,000 and 2,000,000 Hz are both 160m, and one hertz
    // further out on either side is none.
    const Case cases[] = {
        {1'800'000, "160m"}, {2'000'000, "160m"}, {1'799'999, std::nullopt}, {2'000'001, std::nullopt},
        {14'074'000, "20m"}, {5'357'000, "60m"},  {432'000'000, std::nullopt}, {0, std::nullopt},
        {18'100'000, "17m"}, {50'313'000, "6m"},  {70'154'000, "4m"},          {144'174'000, "2m"},
        {10'136'000, "30m"}, {28'074'000, "10m"}, {148'000'001, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hertz);
        EXPECT_EQ(band(c.hertz), c.band);
    }
}

TEST(BandPlan, FindsTheBandOfAReceptionReport)
{
    struct Case {
        const char *name;
        const char *json;
        std::optional<QString> band;
    };
    // A non-blank band text is trimmed, put in lower case and used without asking the plan, so
    // 70cm passes although 432 MHz finds no band. A band that is no text is ignored, leaving the
    // frequency to decide.
    const Case cases[] = {
        {"band text wins over frequency", R"({"b":"40M\n","f":14074000})", "40m"},
        {"band text outside the plan passes", R"({"b":" 70CM "})", "70cm"},
        {"empty band text falls to frequency", R"({"b":"","f":7074000})", "40m"},
        {"frequency as text with blanks", R"({"f":" 14074000 "})", "20m"},
        {"frequency as text", R"({"f":"14074000"})", "20m"},
        {"frequency with plus sign", R"({"f":"+14074000"})", "20m"},
        {"whole number written with a fraction", R"({"f":14074000.0})", "20m"},
        {"frequency with a fraction", R"({"f":14074000.5})", std::nullopt},
        {"negative frequency", R"({"f":-14074000})", std::nullopt},
        {"beyond 64 bits", R"({"f":1e20})", std::nullopt},
        {"frequency outside the plan", R"({"f":432000000,"b":7})", std::nullopt},
        {"band given as a number", R"({"b":20})", std::nullopt},
        {"frequency text with a fraction", R"({"f":"14074000.5"})", std::nullopt},
        {"nothing usable", R"({"md":"FT8"})", std::nullopt},
        {"real feed payload", R"({"sq":71648822779,"f":18101342,"md":"FT8","rp":-2,"t":1786544894,"t_tx":1786544894,"sc":"G6EES","sl":"IO91FM","rc":"KB3Z","rl":"FN20GE","sa":223,"ra":291,"b":"17m"})", "17m"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject spot = QJsonDocument::fromJson(c.json).object();
        // Text that fails to parse gives an empty object, and a typing error in a case would then
        // pass as a report without a band.
        ASSERT_FALSE(spot.isEmpty());
        EXPECT_EQ(spotBand(spot), c.band);
    }
}
