#include "dxcc/WavelogConfiguration.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::Literals::StringLiterals;

TEST(WavelogConfiguration, NormalisesTheAddressAndFindsTheEndpoint)
{
    struct Case {
        const char *name;
        QString address;
        QString base;
        QString endpoint;
    };
    const Case cases[] = {
        {"pasted endpoint with a trailing slash", u"https://log.example.org/wavelog/api/get_contacts_adif/"_s,
         u"https://log.example.org/wavelog"_s, u"https://log.example.org/wavelog/api/get_contacts_adif"_s},
        {"no path", u"https://log.example.org"_s, u"https://log.example.org"_s,
         u"https://log.example.org/api/get_contacts_adif"_s},
        {"front controller in the path", u"https://log.example.org/index.php"_s, u"https://log.example.org/index.php"_s,
         u"https://log.example.org/index.php/api/get_contacts_adif"_s},
        {"blanks, upper-case scheme, a port and several slashes", u"  HTTPS://log.example.org:8443/log/// \n"_s,
         u"https://log.example.org:8443/log"_s, u"https://log.example.org:8443/log/api/get_contacts_adif"_s},
        {"endpoint in another case is part of the path", u"https://log.example.org/API/Get_Contacts_ADIF"_s,
         u"https://log.example.org/API/Get_Contacts_ADIF"_s,
         u"https://log.example.org/API/Get_Contacts_ADIF/api/get_contacts_adif"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto configuration = WavelogConfiguration::make(c.address, u"1"_s);
        ASSERT_TRUE(configuration);
        EXPECT_EQ(configuration->base().toString(), c.base);
        EXPECT_EQ(configuration->endpoint().toString(), c.endpoint);
    }
}

TEST(WavelogConfiguration, RefusesAddressesAKeyMustNotGoTo)
{
    const struct {
        const char *name;
        QString address;
    } cases[] = {
        {"plain http", u"http://log.example.org"_s},
        {"user and password", u"https://op:secret@log.example.org"_s},
        {"user only", u"https://op@log.example.org/"_s},
        {"query", u"https://log.example.org/index.php?x=1"_s},
        {"empty query", u"https://log.example.org/?"_s},
        {"fragment", u"https://log.example.org/#top"_s},
        {"no host", u"https:///wavelog"_s},
        {"no scheme", u"log.example.org/wavelog"_s},
        {"other scheme", u"ftp://log.example.org"_s},
        {"empty", u""_s},
        {"not an address", u"https://log example org"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto configuration = WavelogConfiguration::make(c.address, u"1"_s);
        ASSERT_FALSE(configuration);
        EXPECT_EQ(configuration.error(), WavelogError::configuration);
    }
}

TEST(WavelogConfiguration, ReadsTheProfileListOrRefusesItWhole)
{
    const struct {
        const char *name;
        QString profiles;
        QList<qint64> stations; // empty: refused
    } cases[] = {
        {"sorted without duplicates", u"7, 3,7"_s, {3, 7}},
        {"one profile", u"3"_s, {3}},
        {"sign and line breaks", u" +5\n"_s, {5}},
        {"empty text", u""_s, {}},
        {"two commas in a row", u"1,,2"_s, {}},
        {"trailing comma", u"1,"_s, {}},
        {"zero", u"0"_s, {}},
        {"negative", u"-3"_s, {}},
        {"minus zero", u"-0"_s, {}},
        {"letters", u"abc"_s, {}},
        {"blank inside", u"1 2"_s, {}},
    };
    const QString address = u"https://log.example.org"_s;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto configuration = WavelogConfiguration::make(address, c.profiles);
        if (c.stations.isEmpty()) {
            EXPECT_FALSE(configuration);
            continue;
        }
        ASSERT_TRUE(configuration);
        EXPECT_EQ(configuration->stations(), c.stations);
    }
}

TEST(WavelogConfiguration, IdentityJoinsTheBaseAndTheStations)
{
    const auto configuration = WavelogConfiguration::make(u"https://log.example.org/wavelog/"_s, u"7,3"_s);
    ASSERT_TRUE(configuration);
    EXPECT_EQ(configuration->identity(), u"https://log.example.org/wavelog|3,7"_s);
    EXPECT_EQ(configuration->profilesText(), u"3,7"_s);
    const auto other = WavelogConfiguration::make(u"https://log.example.org/wavelog/"_s, u"3"_s);
    EXPECT_NE(other->identity(), configuration->identity()) << "another profile set is another connection";
}

TEST(WavelogConfiguration, RequestCarriesKeyCursorAndStationsAsJson)
{
    const auto one = WavelogConfiguration::make(u"https://log.example.org/index.php"_s, u"3"_s);
    const auto several = WavelogConfiguration::make(u"https://log.example.org/index.php"_s, u"7,3"_s);
    ASSERT_TRUE(one && several);

    const WavelogRequest single = one->request(u"ro-key"_s, 0);
    EXPECT_EQ(single.url.toString(), u"https://log.example.org/index.php/api/get_contacts_adif"_s);
    EXPECT_EQ(single.timeout, std::chrono::seconds(120));
    const QJsonObject body = QJsonDocument::fromJson(single.body).object();
    EXPECT_EQ(body, (QJsonObject{{"key", "ro-key"}, {"fetchfromid", 0}, {"station_id", 3}}));
    EXPECT_TRUE(body["station_id"].isDouble());

    const qint64 bigCursor = 9'007'199'254'740'993; // above 2^53: must not pass through a double
    const QJsonObject array = QJsonDocument::fromJson(several->request(u"ro-key"_s, bigCursor).body).object();
    EXPECT_EQ(array["station_id"].toArray(), (QJsonArray{3, 7}));
    EXPECT_EQ(array["fetchfromid"].toInteger(), bigCursor);
}
