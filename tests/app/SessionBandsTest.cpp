// The band each WSJT-X session is on, and a sender that makes up a new session with every Status.

#include "app/SessionBands.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace Qt::Literals::StringLiterals;

TEST(SessionBands, FollowsEachSessionsStatus)
{
    SessionBands sessions;
    EXPECT_TRUE(sessions.file(u"127.0.0.1:50000 WSJT-X"_s, 14074000, u"FT8"_s, false)) << "a new session";
    EXPECT_FALSE(sessions.file(u"127.0.0.1:50000 WSJT-X"_s, 14074500, u"FT8"_s, false)) << "the same band and mode";
    EXPECT_TRUE(sessions.file(u"127.0.0.1:50000 WSJT-X"_s, 14074000, u"FT4"_s, false)) << "another mode";
    EXPECT_TRUE(sessions.file(u"127.0.0.1:50000 WSJT-X"_s, 7074000, u"FT4"_s, false)) << "another band";
    EXPECT_FALSE(sessions.file(u"127.0.0.1:50000 WSJT-X"_s, 0, u"FT4"_s, false)) << "no frequency: the band stays";
    EXPECT_EQ(sessions.band(u"127.0.0.1:50000 WSJT-X"_s), u"40m"_s);
    EXPECT_FALSE(sessions.file(u"127.0.0.1:50000 WSJT-X"_s, 14074000, u"FT4"_s, true)) << "a manual band";
    EXPECT_TRUE(sessions.file(u"127.0.0.1:50000 WSJT-X"_s, 144174000 * 10, u"FT4"_s, false)) << "outside the plan";
    EXPECT_FALSE(sessions.band(u"127.0.0.1:50000 WSJT-X"_s));
    EXPECT_FALSE(sessions.band(u"127.0.0.1:50001 WSJT-X"_s)) << "never heard";
}

TEST(SessionBands, ASenderThatMakesUpSessionsCannotGrowTheTable)
{
    // Two real instances that send a Status now and then, among thousands of made-up ids: the
    // table stays bounded, and the sessions heard recently keep their bands.
    SessionBands sessions;
    for (int made = 0; made < 5000; ++made) {
        if (made % 20 == 0) {
            sessions.file(u"127.0.0.1:50000 WSJT-X"_s, 14074000, u"FT8"_s, false);
            sessions.file(u"127.0.0.1:50001 WSJT-X - IC7300"_s, 7074000, u"FT8"_s, false);
        }
        sessions.file(u"127.0.0.1:40000 made-up %1"_s.arg(made), 14074000, u"FT8"_s, false);
        ASSERT_LE(sessions.size(), SessionBands::kMaxSessions);
    }
    EXPECT_EQ(sessions.band(u"127.0.0.1:50000 WSJT-X"_s), u"20m"_s);
    EXPECT_EQ(sessions.band(u"127.0.0.1:50001 WSJT-X - IC7300"_s), u"40m"_s);
    EXPECT_EQ(sessions.band(u"127.0.0.1:40000 made-up 4999"_s), u"20m"_s) << "the newest is kept";
    EXPECT_FALSE(sessions.band(u"127.0.0.1:40000 made-up 0"_s)) << "the oldest made-up one is forgotten";
}
