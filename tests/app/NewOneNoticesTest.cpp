// Which two-way matches earn a desktop notification, and what it says.

#include "app/NewOneNotices.h"
#include "app/StationDX.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// Feeds hand-made match rows to the notices and checks which are due, that none comes twice, and
// how the texts read in German and English. Each due() call takes the rows, the moment and two
// switches, one for notices at all and one for new bands, and the object remembers what it gave
// out. The calls within a test therefore build on each other, and their order matters.
const Timestamp kMorning = timestampFromMillis(1797402541934); // 2026-12-16 06:29 UTC

struct Row {
    const char *call;
    const char *band;
    Needed needed;
    // Unless told otherwise a row is heard, reported and has an entity, so a test row names only
    // what sets it apart.
    bool heard = true;
    bool reported = true;
    const char *entity = "Japan";
};

MatchRow row(const Row &r)
{
    MatchRow m;
    m.key = Key{r.call, r.band, "FT8"};
    m.heard = r.heard;
    // Set even for a row that is not heard: JA3ABC has a decode too, and only its heard flag keeps
    // it from being due.
    m.local = Report{.time = kMorning, .snr = -5};
    if (r.reported)
        m.remote = Report{.time = kMorning, .snr = -12};
    m.needed = r.needed;
    if (*r.entity) {
        DXEntity entity;
        entity.id = 339;
        entity.name = r.entity;
        m.dx = std::make_shared<const StationDX>(StationDX{DXResult{entity, "AS"}, {}});
    } else
        m.dx = std::make_shared<const StationDX>();
    return m;
}

QStringList calls(const QList<NewOneNotice> &notices)
{
    QStringList list;
    for (const NewOneNotice &n : notices)
        list.append(n.key.call + u'|' + n.key.band);
    return list;
}

} // namespace

TEST(NewOneNotices, OnlyTwoWayMatchesOfANewOneOncePerStationBandAndDay)
{
    const QList<MatchRow> rows{
        row({"JA1ABC", "20m", Needed::newCountry}),
        row({"JA2ABC", "20m", Needed::newCountry, true, false}),           // no report: receive only
        row({"JA3ABC", "20m", Needed::newCountry, false, true}),           // only they hear us
        row({"JA4ABC", "20m", Needed::none}),                        // confirmed already
        row({"JA5ABC", "20m", Needed::newBand}),                        // new on this band only
        row({"XX1XX", "20m", Needed::newCountry, true, true, ""}),         // no entity to name
    };
    NewOneNotices notices;
    EXPECT_EQ(calls(notices.due(rows, kMorning, true, false)), (QStringList{"JA1ABC|20m"}));
    EXPECT_TRUE(notices.due(rows, kMorning + seconds(3600), true, false).isEmpty()) << "once a day";
    // The same moment as the first call, now with new bands asked for: JA1ABC stays silent as
    // already given, and JA5ABC, held back until now, comes.
    EXPECT_EQ(calls(notices.due(rows, kMorning, true, true)), (QStringList{"JA5ABC|20m"})) << "new bands when asked";
    EXPECT_EQ(calls(notices.due({row({"JA1ABC", "40m", Needed::newCountry})}, kMorning, true, true)), (QStringList{"JA1ABC|40m"}))
        << "another band is another notice";

    // The next UTC day starts over; switched off, nothing.
    const Timestamp nextDay = kMorning + seconds(18 * 3600);
    // 06:29 plus 18 h is 00:29 UTC of the next day. The switched-off call must not count JA1ABC as
    // notified, or the call after it would come back empty.
    EXPECT_TRUE(notices.due(rows, nextDay, false, false).isEmpty());
    EXPECT_EQ(calls(notices.due(rows, nextDay, true, false)), (QStringList{"JA1ABC|20m"}));
}

TEST(NewOneNotices, RowsListedWhenTheDataChangedAreNotAnnounced)
{
    NewOneNotices notices;
    // The row is marked although nothing is needed yet, so its later turn to a new country stays
    // silent.
    notices.markNotified({row({"JA1ABC", "20m", Needed::none})}, kMorning);
    EXPECT_TRUE(notices.due({row({"JA1ABC", "20m", Needed::newCountry})}, kMorning, true, true).isEmpty());
    EXPECT_EQ(calls(notices.due({row({"JA9XYZ", "20m", Needed::newCountry})}, kMorning, true, true)), (QStringList{"JA9XYZ|20m"}));
}

TEST(NewOneNotices, TextsInBothLanguages)
{
    const struct {
        const char *name;
        NewOneNotice notice;
        const char *summaryDE, *summaryEN, *bodyDE, *bodyEN;
    } cases[] = {
        {"new country", {Key{"JA1ABC", "20m", "FT8"}, "Japan", Needed::newCountry, -12, -5}, "Neues DXCC: Japan", "New DXCC: Japan",
         "JA1ABC hört dich mit -12 dB auf 20m · du empfängst -5 dB",
         "JA1ABC hears you at -12 dB on 20m · you receive -5 dB"},
        {"new band, report without SNR", {Key{"JA1ABC", "40m", "FT8"}, "Japan", Needed::newBand, std::nullopt, 3},
         "Neues Band: Japan auf 40m", "New band: Japan on 40m", "JA1ABC hört dich auf 40m · du empfängst 3 dB",
         "JA1ABC hears you on 40m · you receive 3 dB"},
    };
    // The summary names the band only for a new band. A report without SNR loses its figure from
    // the body, and the sentence still reads whole.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.notice.summary().de, QString::fromUtf8(c.summaryDE));
        EXPECT_EQ(c.notice.summary().en, QString::fromUtf8(c.summaryEN));
        EXPECT_EQ(c.notice.body().de, QString::fromUtf8(c.bodyDE));
        EXPECT_EQ(c.notice.body().en, QString::fromUtf8(c.bodyEN));
    }
}
