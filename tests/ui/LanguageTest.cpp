// Switching the interface language at run time.

#include "DesktopFixture.h"
#include "ui/CallingFilterPopover.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// A test takes a snapshot of the texts with texts(), switches with choose(), and compares. Each
// text is stored under its place and not its content, so the same place can be looked up again in
// the other language. That works as long as a switch relabels the existing widgets and neither
// adds nor removes any.
class LanguageTest : public DesktopFixture {
protected:
    // Every text a person reads on the windows, by where it stands.
    QMap<QString, QString> texts()
    {
        QMap<QString, QString> texts;
        const auto walk = [&texts](const QString &window, QWidget *root) {
            int n = 0;
            // The number counts every child widget, including those whose text is not taken. A key
            // such as main/12/QLabel thus depends on the order of the widget tree. Labels and
            // buttons give their text; combo boxes are left to items().
            for (QWidget *widget : root->findChildren<QWidget *>()) {
                const QString where = window + QStringLiteral("/%1/").arg(n++) + widget->metaObject()->className();
                if (auto *label = qobject_cast<QLabel *>(widget))
                    texts.insert(where, label->text());
                else if (auto *button = qobject_cast<QAbstractButton *>(widget))
                    texts.insert(where, button->text());
            }
        };
        walk(QStringLiteral("main"), main().content());
        walk(QStringLiteral("settings"), settings().content());
        walk(QStringLiteral("popover"), &desktop().filterPopover());
        // Titles, menu actions and column headers are not child widgets with a text of their own,
        // so the walk cannot find them and they are added by name.
        texts.insert(QStringLiteral("title/main"), main().windowTitle());
        texts.insert(QStringLiteral("title/settings"), settings().windowTitle());
        texts.insert(QStringLiteral("menu/settings"), desktop().settingsAction()->text());
        texts.insert(QStringLiteral("menu/quit"), desktop().quitAction()->text());
        for (int column = 0; column < kMatchColumnCount; ++column)
            texts.insert(QStringLiteral("column/%1").arg(column),
                         desktop().model().headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
        return texts;
    }

    // The index changes what the box shows, and the signal, which setCurrentIndex() does not emit,
    // is what makes the program switch and store the language.
    void choose(int language)
    {
        main().language()->setCurrentIndex(language);
        emit main().language()->activated(language);
    }

    QStringList items(QComboBox *box)
    {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items.append(box->itemText(i));
        return items;
    }
};

} // namespace

// The German snapshot is taken before the first switch and serves as the reference for the way
// back. A text that is set once and forgotten by the switch shows up either as missing English or
// as English left over in German.
TEST_F(LanguageTest, EnglishAndBackRestoresEveryText)
{
    const QMap<QString, QString> german = texts();
    EXPECT_EQ(german.value("title/main"), u"Quorvel – direkt aus deinem Empfang");
    EXPECT_EQ(german.value("column/4"), u"Ruf");

    choose(1);
    // The choice is stored at once, as a language code and not as the index of the box.
    EXPECT_EQ(h.preferences().text("interfaceLanguage"), u"en");
    const QMap<QString, QString> english = texts();
    EXPECT_EQ(english.value("title/main"), u"Quorvel – live from your receiver");
    EXPECT_EQ(english.value("title/settings"), u"Settings");
    EXPECT_EQ(english.value("menu/settings"), u"Settings …");
    EXPECT_EQ(english.value("menu/quit"), u"Quit Quorvel");
    EXPECT_EQ(english.value("column/0"), u"Station");
    EXPECT_EQ(english.value("column/4"), u"Calling");
    EXPECT_EQ(english.value("column/6"), u"Distance");
    EXPECT_EQ(english.value("column/8"), u"You receive them");
    EXPECT_EQ(english.value("column/9"), u"They hear you");
    EXPECT_EQ(english.value("column/1"), u"");
    // These texts are looked for anywhere in the windows, because their numbered places would
    // change with each widget added to a layout. The two double names, such as Sprache / Language,
    // read the same in both languages.
    const QStringList shown = english.values();
    for (const QString &expected : QStringList{
             "You hear them. They hear you.",
             "Start / restart",
             "Maximum report age",
             "· applies immediately",
             "Connection and controls",
             "Apply and reconnect",
             "Close",
             "Forward to GridTracker",
             "Always show POTA/SOTA",
             "Calling filter",
             "PSK Reporter: not started",
             "SDR-Control: waiting for reception data",
             "0 matches",
             "Start receiving when Quorvel opens",
             "Sprache / Language",
             "UDP-Protokoll / UDP log"})
        EXPECT_TRUE(shown.contains(expected)) << expected.toStdString();
    EXPECT_EQ(main().settingsButton()->toolTip(), u"Settings");
    EXPECT_EQ(main().settingsButton()->accessibleName(), u"Settings");

    choose(0);
    EXPECT_EQ(h.preferences().text("interfaceLanguage"), u"de");
    const QMap<QString, QString> again = texts();
    // The loop runs over the German keys. A place that no longer exists gives an empty text and so
    // fails wherever a German text stood.
    for (auto it = german.cbegin(); it != german.cend(); ++it)
        EXPECT_EQ(again.value(it.key()), it.value()) << it.key().toStdString();
}

// The settings name the machine the program runs on.
#ifdef Q_OS_MACOS
const Bilingual kThisMachineOnly{"Nur dieser Mac", "This Mac only"};
// The German form comes first and the English second, and the tests read them as de and en.
const Bilingual kInterfaceTip{"0.0.0.0 = automatisch; sonst lokale IPv4-Adresse dieses Macs",
                              "0.0.0.0 = automatic; otherwise enter this Mac’s local IPv4 address"};
#else
// Outside macOS the same two texts speak of a computer, so the tests below need no case of their
// own for the platform.
const Bilingual kThisMachineOnly{"Nur dieser Computer", "This computer only"};
const Bilingual kInterfaceTip{"0.0.0.0 = automatisch; sonst lokale IPv4-Adresse dieses Computers",
                              "0.0.0.0 = automatic; otherwise enter this computer’s local IPv4 address"};
#endif

// The entries of combo boxes have to be renamed in place. Whole lists are compared, so an entry
// added twice or lost in the switch fails as well as one left in the old language.
TEST_F(LanguageTest, MenusOfTheControlsFollowTheLanguage)
{
    const QStringList minutesDE = {"1 Min.", "2 Min.", "3 Min.", "4 Min.", "5 Min.",
                                   "6 Min.", "7 Min.", "8 Min.", "9 Min.", "10 Min."};
    const QStringList minutesEN = {"1 min", "2 min", "3 min", "4 min", "5 min",
                                   "6 min", "7 min", "8 min", "9 min", "10 min"};
    EXPECT_EQ(items(main().reportAge()), minutesDE);
    choose(1);
    EXPECT_EQ(items(main().reportAge()), minutesEN);
    EXPECT_EQ(items(settings().receiveMode()), (QStringList{kThisMachineOnly.en, "Network (unicast)", "Multicast"}));
    EXPECT_EQ(items(desktop().filterPopover().filter()),
              (QStringList{"All", "CQ only", "QSO ending only", "CQ or QSO ending"}));
    EXPECT_EQ(main().fallback()->itemText(0), u"Automatic band");
    // Band names are the same in both languages. Entry 6 shows that the switch keeps the order of
    // the list behind its translated first entry.
    EXPECT_EQ(main().fallback()->itemText(6), u"20m");
    EXPECT_EQ(settings().multicastInterface()->toolTip(), kInterfaceTip.en);
    choose(0);
    EXPECT_EQ(items(main().reportAge()), minutesDE);
    EXPECT_EQ(items(settings().receiveMode()), (QStringList{kThisMachineOnly.de, "Netzwerk (Unicast)", "Multicast"}));
    EXPECT_EQ(settings().multicastInterface()->toolTip(), kInterfaceTip.de);
    EXPECT_EQ(main().fallback()->itemText(0), u"Band automatisch");
}

// A message already on screen has to change its language without the event that caused it
// happening again. The refused start puts it on the main window and in the settings, and the
// switch alone must then translate both.
TEST_F(LanguageTest, AStatusLineSetInGermanShowsItsEnglishFormAfterTheSwitch)
{
    // setChecked() and setText() do not emit clicked and textEdited, the signals of a person's
    // input. Each value is therefore set first and announced by hand, and all of it before the
    // start button is clicked.
    settings().forwardToggle()->setChecked(true);
    emit settings().forwardToggle()->clicked(true);
    settings().forwardPort()->setText("2238");
    emit settings().forwardPort()->textEdited("2238");
    main().callField()->setText("dl1abc");
    emit main().callField()->textEdited("dl1abc");
    QTest::mouseClick(main().startButton(), Qt::LeftButton);
    EXPECT_EQ(main().localLine()->text(),
              u"Für GridTracker einen gültigen anderen Port wählen (z. B. Eingang 2238, Ziel 2237).");
    EXPECT_EQ(settings().feedback()->text(), main().localLine()->text());

    choose(1);
    EXPECT_EQ(main().localLine()->text(),
              u"Choose a different valid GridTracker port (e.g. input 2238, destination 2237).");
    EXPECT_EQ(settings().feedback()->text(), main().localLine()->text());
    EXPECT_EQ(main().netLine()->text(), u"PSK Reporter: not started");
    // The start was refused because of the port, so forwarding is still off although its box is
    // checked.
    EXPECT_EQ(settings().forwardStatus()->text(), u"Forwarding off. Apply changes with Start / restart.");
}

// The stored language has to be applied while the windows are built, since no switch takes place
// here. It is written before rebuild() for that reason.
TEST_F(LanguageTest, StoredEnglishStartsInEnglish)
{
    h.preferences().setText("interfaceLanguage", "en");
    rebuild();
    EXPECT_EQ(main().language()->currentIndex(), 1);
    EXPECT_EQ(main().windowTitle(), u"Quorvel – live from your receiver");
    EXPECT_EQ(main().countLine()->text(), u"0 matches");
}
