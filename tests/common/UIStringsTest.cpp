/*
 * Checks how the interface language is chosen from the settings and how German texts, which serve
 * as the lookup keys, turn into English ones. The chosen language is static state shared by the
 * tests of the process, so a test that depends on it sets it first through attach() or
 * setEnglish(). englishOf() gives the English side even while German is chosen, whereas text(),
 * dxText() and shown() follow the choice.
 */
#include "common/Preferences.h"
#include "common/UIStrings.h"

#include <QTemporaryDir>

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace quorvel;

TEST(UIStrings, OnlyEnMeansEnglish)
{
    QTemporaryDir dir;
    Preferences p(dir.path() + "/p.json");
    struct Case {
        std::optional<QString> stored;
        bool english;
    };
    const Case cases[] = {{std::nullopt, false}, {"en", true}, {"EN", false}, {"english", false}, {"de", false}, {"", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.value_or("(absent)").toStdString());
        if (c.stored)
            p.setText("interfaceLanguage", *c.stored);
        else
            p.remove("interfaceLanguage");
        UIStrings::attach(&p);
        EXPECT_EQ(UIStrings::english(), c.english);
    }
    p.setBoolean("interfaceLanguage", true);
    UIStrings::attach(&p);
    EXPECT_FALSE(UIStrings::english()) << "another kind of value means German";
    // Detached before p goes out of scope, so that no pointer to it outlives it.
    UIStrings::attach(nullptr);
}

TEST(UIStrings, TranslatesThroughTheFixedTable)
{
    // Pins the size of the table: an entry added or removed means changing this number here and in
    // the machine test below.
    EXPECT_EQ(UIStrings::translations().size(), 62);
    UIStrings::setEnglish(true);
    EXPECT_EQ(UIStrings::text("Alle"), u"All");
    EXPECT_EQ(UIStrings::text("PSK Reporter: verbinde …"), u"PSK Reporter: connecting …");
    EXPECT_EQ(UIStrings::text("Bitte gültiges Rufzeichen und UDP-Port (1–65535) eingeben."),
              u"Please enter a valid callsign and UDP port (1–65535).");
    EXPECT_EQ(UIStrings::text("alle"), u"alle") << "exact, case-sensitive lookup";
    // A text the table lacks comes back unchanged.
    EXPECT_EQ(UIStrings::text("Nicht in der Tabelle"), u"Nicht in der Tabelle");
    EXPECT_EQ(dxText("Neues Land", "New country"), u"New country");
    EXPECT_EQ(Bilingual::fromGerman("Rufzeichen").shown(), u"Callsign");

    UIStrings::setEnglish(false);
    EXPECT_EQ(UIStrings::text("Alle"), u"Alle");
    EXPECT_EQ(dxText("Neues Land", "New country"), u"Neues Land");
    EXPECT_EQ(UIStrings::englishOf("Alle"), u"All");
    EXPECT_EQ((Bilingual{"Weiterleitung aus.", "Forwarding off."}).shown(), u"Weiterleitung aus.");
}

TEST(UIStrings, NameTheMachineTheProgramRunsOn)
{
#ifdef Q_OS_MACOS
    const QString machine = "Mac";
#else
    const QString machine = "Computer";
#endif
    const struct {
        QString german;
        QString english;
    } cases[] = {
        {UIStrings::thisMachineOnly(), "This " + machine.toLower() + " only"},
        {UIStrings::destinationPortHere(), "Destination port on this " + machine.toLower()},
        {UIStrings::interfaceAddressTip(),
         "0.0.0.0 = automatic; otherwise enter this " + machine.toLower() + "’s local IPv4 address"},
    };
    // The German text is itself the lookup key, so the table must hold the machine's word in it.
    // On a system other than macOS the first case expects "This computer only".
    for (const auto &c : cases) {
        SCOPED_TRACE(c.german.toStdString());
        EXPECT_TRUE(c.german.contains(machine));
        EXPECT_EQ(UIStrings::englishOf(c.german), c.english);
    }
    EXPECT_EQ(UIStrings::translations().size(), 62) << "the machine's words replace, not add";
}

TEST(UIStrings, CountsTakeTheSingularForExactlyOne)
{
    const Bilingual one{"Station", "station"};
    const Bilingual many{"Stationen", "stations"};
    // The rule is the exact value 1, not the last digit or the size: 21 and -1 both take the
    // plural, as 0 does.
    const struct {
        qint64 count;
        Bilingual expected;
    } cases[] = {
        {0, {"0 Stationen", "0 stations"}},
        {1, {"1 Station", "1 station"}},
        {2, {"2 Stationen", "2 stations"}},
        {-1, {"-1 Stationen", "-1 stations"}},
        {21, {"21 Stationen", "21 stations"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(counted(c.count, one, many), c.expected);
    }
}
