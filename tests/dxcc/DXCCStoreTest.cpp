/*
 * Exercises the store that joins the country file, the entity list and the saved preferences into
 * answers about a call: which entity it belongs to, whether it is still needed and what a log
 * import adds. The fixture creates the store when it is first asked for, so preferences and source
 * paths have to be set before that, or the store dropped and made again. restart() gives a store
 * that knows only what was saved, which is how persistence is tested. The last test leaves the
 * fixture aside and checks the data shipped with the application.
 */
#include "CtySamples.h"
#include "StoreFixture.h"
#include "dxcc/DXCCTexts.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

using DXCCStoreTest = StoreFixture;

// Sets promise no useful order, so they are compared as sorted lists. The order is that of the
// text: "291|20m" comes before "29|20m", because a digit sorts before the bar.
template <class Set>
QStringList sorted(const Set &set)
{
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

// Reduces a result to the entity's id, with nullopt for a call that resolves to nothing.
std::optional<qint64> resolvedId(const DXCCStore &store, const QString &call)
{
    const auto result = store.resolve(call);
    return result ? std::optional<qint64>(result->entity.id) : std::nullopt;
}

} // namespace

TEST_F(DXCCStoreTest, StartsWithTheDefaultBandsAndKeepsAnEmptyChoice)
{
    DXCCStore &fresh = store();
    // 13 of the 29 known bands start enabled. The list is in text order, which puts 160m between
    // 15m and 17m.
    EXPECT_EQ(sorted(fresh.enabledBands()), QStringList({u"10m"_s, u"12m"_s, u"15m"_s, u"160m"_s, u"17m"_s, u"20m"_s,
                                                         u"2m"_s, u"30m"_s, u"40m"_s, u"60m"_s, u"6m"_s, u"70cm"_s, u"80m"_s}));
    EXPECT_EQ(DXCCStore::bands().size(), 29);
    EXPECT_TRUE(fresh.worked().isEmpty());
    EXPECT_TRUE(fresh.confirmed().isEmpty());
    QStringList names;
    for (const DXEntity &entity : fresh.entities())
        names.append(entity.name);
    // Entities come sorted by name, although the list in the sample begins with Germany.
    EXPECT_EQ(names, QStringList({u"Canary Islands"_s, u"Germany"_s, u"Hawaii"_s, u"United States"_s, u"Zed Zone"_s}));

    for (const QString &band : DXCCStore::defaultEnabledBands())
        fresh.setBandEnabled(band, false);
    // Switching off the last band has to save an empty list. If the key went missing instead, the
    // next start would bring the defaults back.
    EXPECT_EQ(preferences().texts(u"dxBands"_s), QStringList());
    EXPECT_TRUE(restart().enabledBands().isEmpty()) << "no band enabled is a choice, not a missing one";
}

TEST_F(DXCCStoreTest, SavesSortedArraysAndOverridesAndReportsEachChange)
{
    DXCCStore &first = store();
    // The band is given in upper case but is stored and compared in lower case, as the checks
    // below show for both spellings.
    first.set(230, u"20M", true);
    first.set(29, u"40m", true);
    EXPECT_EQ(m_changes, 2);
    EXPECT_TRUE(first.checked(230, u"20m"));
    EXPECT_TRUE(first.checked(230, u"20M"));
    // Id 23 must not be found through the stored "230|20m".
    EXPECT_FALSE(first.checked(23, u"20m"));

    // The call is trimmed and put in upper case before it becomes the key, so it is saved as
    // DL1ABC.
    EXPECT_TRUE(first.setOverride(u" dl1abc "_s, 23));
    first.setBandEnabled(u"4m"_s, true);
    // Two checks, one override and one band make four reports.
    EXPECT_EQ(m_changes, 4);
    // Text order again, not number order: 230 comes before 29.
    EXPECT_EQ(preferences().texts(u"dxConfirmed"_s), QStringList({u"230|20m"_s, u"29|40m"_s}));
    EXPECT_EQ(preferences().dictionary(u"dxOverrides"_s), (QVariantMap{{u"DL1ABC"_s, QVariant(qint64(23))}}));
    const QStringList bands = *preferences().texts(u"dxBands"_s);
    EXPECT_TRUE(std::is_sorted(bands.begin(), bands.end()));
    EXPECT_TRUE(bands.contains(u"4m"_s));

    DXCCStore &second = restart();
    EXPECT_EQ(second.confirmed(), (TextSet{u"230|20m"_s, u"29|40m"_s}));
    EXPECT_EQ(second.overrides().value(u"DL1ABC"_s), 23);
    EXPECT_TRUE(second.enabledBands().contains(u"4m"_s));
    second.set(230, u"20m", false);
    // Clearing a check has to be saved just like setting one.
    EXPECT_FALSE(restart().checked(230, u"20m"));
}

TEST_F(DXCCStoreTest, ReadsOnlyWellFormedPreferences)
{
    // Bad values are dropped one by one. The text "291" is not converted and 1.5 is not rounded,
    // and neither costs the valid override beside them.
    preferences().setDictionary(u"dxOverrides"_s, {{u"DL1ABC"_s, 23}, {u"K1ABC"_s, u"291"_s}, {u"W1AW"_s, 1.5}});
    // A single text where a list belongs, and on the next line a number where a list belongs.
    preferences().setText(u"dxBands"_s, u"20m"_s);
    preferences().setInteger(u"dxWorked"_s, 5);
    DXCCStore &loaded = store();
    EXPECT_EQ(loaded.overrides(), (QMap<QString, qint64>{{u"DL1ABC"_s, 23}}));
    EXPECT_EQ(loaded.enabledBands().size(), 13) << "a band list of the wrong kind gives the defaults";
    EXPECT_TRUE(loaded.worked().isEmpty());
}

TEST_F(DXCCStoreTest, ResolvesOverridesBeforeTheCountryFile)
{
    DXCCStore &dx = store();
    // Index 1 is Germany, because the entities are sorted by name and only Canary Islands comes
    // before it.
    EXPECT_EQ(dx.resolve(u"dl1abc"), (DXResult{dx.entities()[1], u"EU"_s}));
    // By the slash rules this call would be Hawaii, 110; the exact entry in the K record makes it
    // 291.
    EXPECT_EQ(resolvedId(dx, u"K1XYZ/KH6"_s), 291) << "exact CTY.DAT entries count";
    EXPECT_EQ(resolvedId(dx, u"KH6ABC"_s), 110);
    EXPECT_EQ(resolvedId(dx, u"XX1ABC"_s), std::nullopt);

    // The same call has already been resolved above, so the override must also replace an answer
    // given earlier.
    dx.setOverride(u"DL1ABC"_s, 23);
    dx.setOverride(u"K1ABC"_s, 999); // no such entity: passed over
    const auto overridden = dx.resolve(u"dl1abc");
    ASSERT_TRUE(overridden);
    EXPECT_EQ(overridden->entity.id, 23);
    EXPECT_EQ(overridden->continent, u"OC"_s) << "the entity's own continent, not the call's";
    // The override to 999 leads nowhere, so the call is resolved through the country file as if
    // there were none.
    EXPECT_EQ(resolvedId(dx, u"K1ABC"_s), 291);
    EXPECT_EQ(resolvedId(dx, u"DL1ABC/P"_s), 230) << "overrides are exact calls";
}

TEST_F(DXCCStoreTest, NamesCountryFileAreasMissingFromTheEntityList)
{
    DXCCStore &dx = store();
    // The country file knows 3A but the entity list does not. resolve needs both, so it gives
    // nothing, and provisionalArea supplies the name and continent from the country file instead.
    EXPECT_EQ(dx.resolve(u"3A2ABC"), std::nullopt);
    EXPECT_EQ(dx.provisionalArea(u"3a2abc"), (ProvisionalArea{u"3A"_s, u"Monaco"_s, u"EU"_s}));
    EXPECT_EQ(dx.provisionalArea(u"DL1ABC"), std::nullopt) << "listed entities are not provisional";
    EXPECT_EQ(dx.provisionalArea(u"XX1ABC"), std::nullopt);
}

TEST_F(DXCCStoreTest, NeedsOnlyUnconfirmedEntitiesAndBands)
{
    struct Case {
        const char *name;
        QStringList confirmed;
        QString call;
        QString band;
        // 2 means the entity is confirmed on no band, 1 that it is confirmed only elsewhere, and 0
        // that nothing is needed, which includes a disabled band and a call without an entity.
        int needed;
    };
    // Confirmations are texts of the form "id|band", and the id has to match whole: "23|20m" and
    // "0230|20m" both leave 230 at 2. For the question whether the entity is confirmed at all,
    // only the part before the first bar counts, so "230|foo|bar" brings the need down to 1.
    const Case cases[] = {
        {"entity confirmed nowhere", {}, u"DL1ABC"_s, u"20m"_s, 2},
        {"entity confirmed on another band", {u"230|40m"_s}, u"DL1ABC"_s, u"20m"_s, 1},
        {"entity confirmed on this band", {u"230|20m"_s}, u"DL1ABC"_s, u"20m"_s, 0},
        {"band compared lower-cased", {u"230|20m"_s}, u"dl1abc"_s, u"20M"_s, 0},
        {"band not enabled", {}, u"DL1ABC"_s, u"4m"_s, 0},
        {"call without entity", {}, u"XX1ABC"_s, u"20m"_s, 0},
        {"entity 23 does not count for 230", {u"23|20m"_s, u"23|40m"_s}, u"DL1ABC"_s, u"20m"_s, 2},
        {"entity 230 does not count for 23", {u"230|20m"_s}, u"ZZ1ABC"_s, u"20m"_s, 2},
        {"a leading zero is another entity", {u"0230|20m"_s}, u"DL1ABC"_s, u"20m"_s, 2},
        {"an odd band still confirms the entity", {u"230|foo|bar"_s}, u"DL1ABC"_s, u"20m"_s, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The old store has to go before the preference is written, since a store reads its
        // confirmations when it is made.
        m_store.reset();
        preferences().setTexts(u"dxConfirmed"_s, c.confirmed);
        EXPECT_EQ(store().needed(c.call, c.band), c.needed);
    }
}

TEST_F(DXCCStoreTest, TellsTheDataVersionAndItsDate)
{
    // No update date is saved yet, so the data counts as bundled.
    EXPECT_EQ(store().dataStatus(), u"VER20250101 · bundled"_s);

    // Noon UTC keeps the local date on the 16th from twelve hours behind UTC to just under twelve
    // ahead.
    preferences().setDate(u"dxUpdated"_s, timestampFromMillis(QDateTime(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch()));
    // The default locale is shared by the whole process. All three texts are therefore gathered
    // first and compared only after it has been set back.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString american = store().dataStatus();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString german = store().dataStatus();
    // Without a database there is no version, so the status shows the file's name in its place.
    m_sources.bundledCty = u"/nonexistent/cty.dat"_s;
    const QString withoutCountryFile = restart().dataStatus();
    QLocale::setDefault(QLocale::system());
    EXPECT_EQ(american, u"VER20250101 · 12/16/26"_s);
    EXPECT_EQ(german, u"VER20250101 · 16.12.26"_s);
    EXPECT_EQ(withoutCountryFile, u"CTY.DAT · 16.12.26"_s);
}

TEST_F(DXCCStoreTest, PrefersAUsableDownloadedFileToTheBundledOne)
{
    struct Case {
        const char *name;
        QByteArray downloaded;
        bool fallsBack;
    };
    // The last row is a complete, valid file with two bytes added. 0xC3 opens a two-byte sequence
    // that "(" cannot finish, so the encoding alone must cause the fallback.
    const Case cases[] = {
        {"downloaded file used", storeCty(u"VER20990101"_s).toUtf8(), false},
        {"error page falls back", "<html>Not found</html>", true},
        {"invalid UTF-8 falls back", storeCty(u"VER20990101"_s).toUtf8() + "\xC3(", true},
    };
    // The bundled file read by the store, then handed over already read (as the tests' cores get it).
    auto given = CTYDatabase::build(storeCty(u"VER20240601"_s));
    ASSERT_TRUE(given);
    // With an empty pointer the store reads the bundled file itself. The two bundled versions
    // differ, so the version found tells which source was used.
    for (const auto &[bundled, bundledVersion] :
         {std::pair{std::shared_ptr<const CTYDatabase>(), u"VER20250101"_s},
          std::pair{std::make_shared<const CTYDatabase>(*given), u"VER20240601"_s}}) {
        m_sources.bundledDatabase = bundled;
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (bundled ? " (bundled file given read)" : ""));
            // The next call of store() makes a new store, which must find the downloaded file
            // already in place.
            m_store.reset();
            QDir().mkpath(dataFolder());
            writeFile(downloadedFile(), c.downloaded);
            ASSERT_TRUE(store().database());
            EXPECT_EQ(store().database()->version(), c.fallsBack ? bundledVersion : u"VER20990101"_s);
        }
    }
}

TEST_F(DXCCStoreTest, WorksWithoutCountryFileOrEntityList)
{
    m_sources.bundledCty = u"/nonexistent/cty.dat"_s;
    DXCCStore &noCountryFile = store();
    EXPECT_FALSE(noCountryFile.database());
    EXPECT_EQ(resolvedId(noCountryFile, u"K1ABC"_s), std::nullopt);
    // Without a country file the call has no entity, and so nothing is needed. Once the override
    // below supplies the entity, the answer becomes 2.
    EXPECT_EQ(noCountryFile.needed(u"K1ABC", u"20m"), 0);
    noCountryFile.setOverride(u"K1ABC"_s, 291);
    EXPECT_EQ(resolvedId(noCountryFile, u"K1ABC"_s), 291) << "overrides still resolve";
    EXPECT_EQ(noCountryFile.needed(u"K1ABC", u"20m"), 2);

    // Now the opposite case: a valid country file under a new path, but no entity list. The
    // database loads, yet calls cannot be turned into entities.
    m_sources.entityList = m_dir.path() + u"/missing.json"_s;
    m_sources.bundledCty = m_dir.path() + u"/cty-again.dat"_s;
    writeFile(m_sources.bundledCty, storeCty().toUtf8());
    DXCCStore &noEntities = restart();
    EXPECT_TRUE(noEntities.entities().isEmpty());
    EXPECT_TRUE(noEntities.database());
    EXPECT_EQ(resolvedId(noEntities, u"DL1ABC"_s), std::nullopt);
    EXPECT_EQ(noEntities.needed(u"DL1ABC", u"20m"), 0);
}

TEST_F(DXCCStoreTest, ImportsWorkedQSOsConfirmationsAndSquares)
{
    // Nine records end in EOR. The 11m contact and the call "none" count as records but enter
    // neither set, which leaves seven worked entries. The fields vary on purpose: upper-case
    // bands, a lower-case y, numbers written as 0291 and +029, and an empty DXCC with the number
    // in APP_LOTW_DXCC.
    const QByteArray adif = "Exported log\n<ADIF_VER:5>3.1.4<EOH>\n"
        "<CALL:6>DL1ABC<BAND:3>20m<LOTW_QSL_RCVD:1>Y<DXCC:3>230<GRIDSQUARE:6>jo62qm<EOR>\n"
        "<CALL:5>K1ABC<BAND:3>40M<QSL_RCVD:1>y<APP_LOTW_DXCC:3>291<EOR>\n"
        "<CALL:5>W1AAA<BAND:3>20m<LOTW_QSL_RCVD:1>N<QSL_RCVD:1>Y<DXCC:4>0291<EOR>\n"
        "<CALL:5>W1BBB<BAND:3>20m<LOTW_QSL_RCVD:1>V<DXCC:3>291<GRIDSQUARE:4>FN31<EOR>\n"
        "<CALL:5>W1CCC<BAND:3>20m<QSL_RCVD:1>Y<DXCC:0><APP_LOTW_DXCC:3>291<GRIDSQUARE:4>FN42<EOR>\n"
        "<CALL:5>W1DDD<BAND:3>11m<QSL_RCVD:1>Y<DXCC:3>291<EOR>\n"
        "<CALL:4>none<BAND:3>20m<QSL_RCVD:1>Y<DXCC:3>999<EOR>\n"
        "<CALL:6>EA8ABC<BAND:3>20m<QSL_RCVD:1>Y<DXCC:4>+029<EOR>\n"
        "<CALL:6>DL2ABC<BAND:3>20m<LOTW_QSL_RCVD:1>Y<DXCC:3>230<EOR>\n"
        "<CALL:6>DL3ABC<BAND:3>20m<LOTW_QSL_RCVD:1>Y<DXCC:3>230"; // no EOR: not a record

    DXCCStore &dx = store();
    const auto counts = dx.importADIF(adif);
    ASSERT_TRUE(counts.ok());
    EXPECT_EQ(counts->records, 9);
    EXPECT_EQ(counts->confirmedQSOs, 5);
    // Five confirmed contacts give only four checks, because DL1ABC and DL2ABC both stand for
    // "230|20m".
    EXPECT_EQ(counts->newChecks, 4);
    EXPECT_EQ(sorted(dx.confirmed()), QStringList({u"230|20m"_s, u"291|20m"_s, u"291|40m"_s, u"29|20m"_s}));
    EXPECT_EQ(sorted(dx.worked()), QStringList({u"DL1ABC|20m"_s, u"DL2ABC|20m"_s, u"EA8ABC|20m"_s, u"K1ABC|40m"_s,
                                                u"W1AAA|20m"_s, u"W1BBB|20m"_s, u"W1CCC|20m"_s}));
    // Squares are cut to four characters in upper case, so jo62qm becomes JO62. FN31 is absent
    // because the V of its record is not a confirmation.
    EXPECT_EQ(sorted(dx.confirmedLocators()), QStringList({u"FN42"_s, u"JO62"_s}));
    EXPECT_EQ(m_changes, 1) << "one change for the whole import";
    EXPECT_EQ(preferences().texts(u"dxConfirmed"_s), sorted(dx.confirmed()));
    // Germany is confirmed on 20m only, hence 1 for 40m; Hawaii is confirmed nowhere, hence 2.
    EXPECT_EQ(dx.needed(u"DL9XYZ", u"40m"), 1);
    EXPECT_EQ(dx.needed(u"KH6ABC", u"20m"), 2);
    EXPECT_TRUE(dx.workedOnBand(u"w1bbb", u"20M"));

    // The same log once more, this time as a QString. Its contacts still count as confirmed, but
    // no check is new.
    const auto again = dx.importADIF(QString::fromUtf8(adif));
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->confirmedQSOs, 5);
    EXPECT_EQ(again->newChecks, 0);
    EXPECT_EQ(restart().confirmed().size(), 4);
}

TEST_F(DXCCStoreTest, ImportedWorkedElementsAreStoredInTextOrder)
{
    // Calls that begin other calls, bands whose names order unlike the band plan, the longest
    // call with the longest band name, and a lower-case call.
    const QString longest = u"VP2V/DL1ABCDEFGHIJKL/QRP"_s; // 24 characters
    // ADIF gives the length of each value, so the 24 must agree with the call inserted after it.
    // Seven records make six entries, since dl1ab on 20M repeats DL1AB on 20m.
    const QByteArray adif = "<CALL:6>DL1ABC<BAND:3>20m<EOR><CALL:5>DL1AB<BAND:3>20m<EOR><CALL:5>DL1AB<BAND:2>2m<EOR>"
                            "<CALL:7>DL1ABCD<BAND:4>160m<EOR><CALL:5>dl1ab<BAND:3>20M<EOR><CALL:24>"
                          + longest.toLatin1() + "<BAND:6>1.25cm<EOR><CALL:3>K1A<BAND:3>10m<EOR>";
    DXCCStore &dx = store();
    ASSERT_TRUE(dx.importADIF(adif).ok());

    QStringList expected{u"DL1ABC|20m"_s, u"DL1AB|20m"_s, u"DL1AB|2m"_s, u"DL1ABCD|160m"_s, longest + u"|1.25cm"_s,
                         u"K1A|10m"_s};
    // The bar sorts after the letters, so "DL1ABCD|160m" comes before "DL1ABC|20m", and "20m"
    // comes before "2m". Sorting by call first and then by band would give another order.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(preferences().texts(u"dxWorked"_s), expected);
    EXPECT_EQ(dx.worked().sorted(), expected);
    EXPECT_TRUE(dx.workedOnBand(longest.toLower(), u"1.25CM"));
    EXPECT_EQ(restart().worked().sorted(), expected);
}

TEST_F(DXCCStoreTest, MalformedADIFChangesNothing)
{
    DXCCStore &dx = store();
    // Fills all three sets first, so that a failed import that empties them would be noticed as
    // well as one that adds to them.
    ASSERT_TRUE(dx.importADIF(QByteArray("<CALL:6>DL1ABC<BAND:3>20m<QSL_RCVD:1>Y<DXCC:3>230<GRIDSQUARE:4>JO62<EOR>")).ok());
    const TextSet worked = dx.worked();
    const TextSet confirmed = dx.confirmed();
    const TextSet locators = dx.confirmedLocators();
    const int changes = m_changes;

    // Two good records come before a CALL tag without a length. Nothing of them may remain,
    // neither in memory nor in the preferences: an import takes effect whole or not at all.
    const auto failed = dx.importADIF(QByteArray("<CALL:5>K1ABC<BAND:3>40m<QSL_RCVD:1>Y<DXCC:3>291<GRIDSQUARE:4>FN42<EOR>"
                                                 "<CALL:5>W1ABC<BAND:3>20m<EOR><CALL>broken<EOR>"));
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), ParseError::Short);
    EXPECT_EQ(dx.worked(), worked);
    EXPECT_EQ(dx.confirmed(), confirmed);
    EXPECT_EQ(dx.confirmedLocators(), locators);
    EXPECT_EQ(m_changes, changes);
    EXPECT_EQ(restart().confirmed(), confirmed);
}

TEST(DXCCTexts, ReadyForTheWindowInBothLanguages)
{
    EXPECT_EQ(adifImportSucceededText(12, 3), (Bilingual{u"12 bestätigte QSOs gelesen; 3 neue Haken."_s,
                                                         u"Read 12 confirmed QSOs; 3 new checks."_s}));
    EXPECT_EQ(adifImportFailedText().en, u"Import failed. Choose a valid ADIF file."_s);
    EXPECT_EQ(ctyUpdateFailedText().de, u"Aktualisierung fehlgeschlagen. Vorheriger Datenstand bleibt erhalten."_s);
}

TEST(DXCCShippedData, EveryEntityIsKnownToTheShippedCountryFileAndHasItsFlag)
{
    // The folder is new and empty, so there are neither saved preferences nor a downloaded file,
    // and the store falls back on the shipped data.
    QTemporaryDir dir;
    Preferences preferences(dir.path() + u"/preferences.json"_s);
    FakeClock clock;
    const DXCCStore dx(preferences, dir.path() + u"/data"_s, clock);

    ASSERT_EQ(dx.entities().size(), 340);
    ASSERT_TRUE(dx.database());
    EXPECT_EQ(dx.dataStatus(), u"VER20230502 · bundled"_s);
    // Collects the ids so that a duplicate shows as a set smaller than the list.
    QSet<qint64> ids;
    for (const DXEntity &entity : dx.entities()) {
        SCOPED_TRACE(entity.name.toStdString());
        ids.insert(entity.id);
        // An entity is found through its prefix, so one missing from the country file could never
        // be resolved from a call.
        EXPECT_TRUE(dx.database()->areaNames().contains(entity.prefix)) << entity.prefix.toStdString();
        EXPECT_TRUE(QStringList({u"EU"_s, u"AS"_s, u"AF"_s, u"NA"_s, u"SA"_s, u"OC"_s, u"AN"_s}).contains(entity.continent));
        // An entity may have no flag; only a path that is given must exist.
        if (!entity.asset.isEmpty()) {
            EXPECT_TRUE(QFile::exists(DXCCStore::resourceFolder() + entity.asset)) << entity.asset.toStdString();
        }
    }
    EXPECT_EQ(ids.size(), 340);
    EXPECT_TRUE(std::is_sorted(dx.entities().begin(), dx.entities().end(),
                               [](const DXEntity &a, const DXEntity &b) { return a.name < b.name; }));

    const auto germany = dx.resolve(u"DL1ABC");
    ASSERT_TRUE(germany);
    EXPECT_EQ(germany->entity.id, 230);
    EXPECT_EQ(germany->entity.asset, u"flags/de.png"_s);
    EXPECT_EQ(resolvedId(dx, u"EA8/DL1ABC"_s), 29);
    EXPECT_EQ(resolvedId(dx, u"K1ABC/KH6"_s), 110);
    EXPECT_EQ(resolvedId(dx, u"CE9XX"_s), 241) << "CE9 is filed under the South Shetland Islands";
    EXPECT_EQ(dx.needed(u"DL1ABC", u"20m"), 2);
}
