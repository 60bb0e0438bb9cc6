// What the main window shows beyond the table: where the signal gets out, and the feed hint.

#include "DesktopFixture.h"
#include "feed/FeedState.h"
#include "support/DatagramBuilder.h"
#include "ui/BandReachLine.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QToolButton>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;

namespace {

class InsightTest : public DesktopFixture {
protected:
    void SetUp() override { startOn20m(); }

    void chooseLanguage(int index)
    {
        main().language()->setCurrentIndex(index);
        emit main().language()->activated(index);
    }
};

} // namespace

TEST_F(InsightTest, TheReachLineCountsPerBandAndAClickChoosesTheBand)
{
    BandReachLine &line = *main().bandReach();
    EXPECT_EQ(line.text(), u"Sie hören dich: –");
    for (const char *call : {"K1ABC", "W1XYZ", "K2DEF"})
        spot(call, -10, 200, "40m");
    spot("K1ABC", -10, 10, "20m");
    spot("JA1AA", -10, 400, "20m"); // older than the report age of 5 minutes
    spot("VK2AB", -10, 10, "2200m");
    EXPECT_EQ(line.text(), u"Sie hören dich: 40m 3 · 2200m 1 · 20m 1");

    chooseLanguage(1);
    EXPECT_EQ(line.text(), u"They hear you: 40m 3 · 2200m 1 · 20m 1");
    QToolButton *forty = line.bandButton("40m");
    ASSERT_NE(forty, nullptr);
    EXPECT_EQ(forty->accessibleName(), u"40m: 3 stations hear you · choose as band");
    EXPECT_FALSE(line.bandButton("2200m")->isEnabled()) << "not a band of the manual menu";

    QTest::mouseClick(forty, Qt::LeftButton);
    EXPECT_EQ(h.app().manualBand(), u"40m");
    EXPECT_EQ(main().fallback()->currentText(), u"40m");
    EXPECT_EQ(h.preferences().text("fallback"), u"40m");

    h.clock().advance(101s); // the 40m reports pass the report age
    h.app().refresh();
    EXPECT_EQ(line.text(), u"They hear you: 2200m 1 · 20m 1");
    EXPECT_EQ(line.bandButton("40m"), nullptr);
}

TEST_F(InsightTest, TheFeedHintShowsUnderTheTableInTheInterfaceLanguage)
{
    h.app().feedStateChanged(feedStateText(FeedState::Live), true);
    h.clock().advance(600s);
    h.app().refresh();
    EXPECT_TRUE(main().diagnosticsLine()->text().endsWith(
        u"Keine Empfangsberichte seit 10 Minuten: PSK Reporter meldet dich erst, wenn du sendest und dich jemand "
        "dekodiert."));
    chooseLanguage(1);
    EXPECT_TRUE(main().diagnosticsLine()->text().endsWith(
        u"No reception reports for 10 minutes: PSK Reporter reports you only after you transmit and someone decodes "
        "you."));
    spot("K1ABC");
    EXPECT_FALSE(main().diagnosticsLine()->text().contains(u"No reception reports"));
}

TEST_F(InsightTest, TheViewSelectorSwitchesTheTableToOneSide)
{
    send(h.decode("CQ K1ABC FN42", -12));
    send(h.decode("CQ W1XYZ FN31", -5));
    spot("W1XYZ");
    spot("G4AAA", -3);
    QComboBox &view = *main().view();
    EXPECT_EQ(view.currentText(), u"Beide Richtungen");
    EXPECT_EQ(view.accessibleName(), u"Ansicht");
    ASSERT_EQ(desktop().model().rowCount(), 1);

    view.setCurrentIndex(1);
    emit view.activated(1);
    ASSERT_EQ(desktop().model().rowCount(), 1);
    EXPECT_EQ(desktop().model().row(0)->key.call, u"G4AAA");
    EXPECT_EQ(desktop().model().index(0, int(MatchColumn::you)).data().toString(), u"");
    EXPECT_EQ(desktop().model().index(0, int(MatchColumn::them)).data().toString(), u"-3 dB · vor 10 s");
    EXPECT_EQ(main().countLine()->text(), u"1 Stationen hören dich, die du nicht hörst");

    chooseLanguage(1);
    QStringList items;
    for (int i = 0; i < view.count(); ++i)
        items.append(view.itemText(i));
    EXPECT_EQ(items, (QStringList{"Both ways", "Only they hear you", "Only you hear them"}));
    EXPECT_EQ(view.accessibleName(), u"View");
    EXPECT_EQ(main().countLine()->text(), u"1 stations hear you that you do not hear");

    view.setCurrentIndex(2);
    emit view.activated(2);
    ASSERT_EQ(desktop().model().rowCount(), 1);
    EXPECT_EQ(desktop().model().row(0)->key.call, u"K1ABC");
    rebuild();
    EXPECT_EQ(main().view()->currentIndex(), 2) << "kept across a restart";
}
