/*
 * Runs the synchronization over HTTPS against the Wavelog double and checks what each run leaves
 * in the store, the preferences, the status texts and the list of requests. A run reads the key,
 * fetches pages from a cursor until an empty one comes, and merges page by page, storing the
 * cursor as it goes. The date of the last complete run decides whether the next one starts at 0 or
 * at the cursor. Most tests save a connection first, since cursor, date and key all belong to the
 * identity or configuration it gives.
 */
#include "support/MemoryKeyStore.h"
#include "WavelogFixture.h"
#include "dxcc/WavelogTexts.h"
#include "support/EventLoop.h"

#include <QJsonArray>
#include <QJsonObject>

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Outcome = WavelogRun::Outcome;
using Fault = WavelogDouble::Fault;

const QString kFailed = WavelogTexts::downloadFailed().en;

// The synchronization logic against the Wavelog double, with the key in memory.
class WavelogSyncTest : public WavelogFixture {
protected:
    // The base class asks for the store when it first makes the synchronization. Its constructor
    // could not do so, because a virtual call there does not reach this override.
    WavelogKeyStore &keyStore() override { return m_keys; }

    // A saved connection for profile 1 with its key.
    void connect(const QString &profiles = u"1"_s)
    {
        // The connection has to be stored first, because the identity under which the key is filed
        // comes from the stored configuration.
        saveConnection(profiles);
        m_keys.keys.insert(configuration().identity(), QString::fromLatin1(kKey));
    }
    // The preference key is built from the configuration of the moment, so after a change of
    // address this reads another cursor. It is 0 when no page has been imported yet.
    qint64 storedCursor() { return preferences().integer(WavelogSync::cursorKey(configuration())); }
    std::optional<Timestamp> completeRunDate()
    {
        return preferences().date(WavelogSync::completeRunKey(configuration()));
    }

    // Tests write to its map directly, to leave a key out or make it empty, and set failSaves to
    // have a save refused.
    MemoryKeyStore m_keys;
};

} // namespace

TEST_F(WavelogSyncTest, CompleteRunImportsEveryPageAndStoresTheCursorAndDate)
{
    connect();
    const auto result = run();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, Outcome::completed);
    EXPECT_EQ(result->total, 5);
    EXPECT_EQ(result->newWorked, 5);
    // Confirmations count pairs of entity and band, the four listed for confirmed() below.
    // Locators are kept apart and add nothing to this number.
    EXPECT_EQ(result->newConfirmations, 4);
    EXPECT_EQ(result->cursor, 120);
    // The first page ends at id 107 and the second, with the two remaining QSOs, at 120. A short
    // page does not end the run; a third request has to come back empty.
    EXPECT_EQ(requestedCursors(), (QList<qint64>{0, 107, 120})) << "pages of three, then the empty page";
    EXPECT_EQ(storedCursor(), 120);
    EXPECT_EQ(completeRunDate(), m_clock.now());
    EXPECT_FALSE(sync().busy());

    EXPECT_EQ(store().worked(), (TextSet{u"DL1ABC|20m"_s, u"K1ABC|40m"_s, u"KH6ABC|15m"_s, u"DL2XYZ|40m"_s,
                                         u"K9ZZ|10m"_s}));
    EXPECT_EQ(store().confirmed(), (TextSet{u"230|20m"_s, u"110|15m"_s, u"230|40m"_s, u"291|10m"_s}));
    EXPECT_EQ(store().confirmedLocators(), (TextSet{u"JO62"_s, u"BL11"_s, u"EN52"_s}));

    // The empty third page adds no progress text: one status at the start, one after each page
    // with QSOs, and the summary.
    ASSERT_EQ(m_statuses.size(), 4);
    EXPECT_EQ(m_statuses[0], u"Wavelog: downloading log data …"_s);
    EXPECT_EQ(m_statuses[1], u"Wavelog: 3 QSOs read …"_s);
    EXPECT_EQ(m_statuses[2], u"Wavelog: 5 QSOs read …"_s);
    EXPECT_TRUE(m_statuses[3].startsWith(u"Wavelog: 5 QSOs read, 5 new calls/bands, 4 new confirmations · "_s))
        << m_statuses[3].toStdString();
    EXPECT_EQ(sync().status(), m_statuses.last());

    const QJsonObject first = m_wavelog->requests().first();
    EXPECT_EQ(first, (QJsonObject{{"key", kKey}, {"fetchfromid", 0}, {"station_id", 1}}));
    const QByteArray head = m_wavelog->lastHead().toLower();
    EXPECT_TRUE(head.startsWith("post /index.php/api/get_contacts_adif http/1.1")) << head.constData();
    EXPECT_TRUE(head.contains("content-type: application/json")) << head.constData();
    EXPECT_TRUE(head.contains("accept: application/json")) << head.constData();
    EXPECT_FALSE(head.contains("cookie")) << head.constData();
}

// Imports the export text straight into the store, without a run. The two ü of the name take two
// bytes each, so a reader that took 13 as a byte count would stop two bytes early. The seven
// records cover both profiles, which is why EA8XYZ appears here but not in a run for profile 1.
TEST_F(WavelogSyncTest, PagesWithNamesCountedInCharactersImportWhole)
{
    const QByteArray adif = WavelogDouble::exportADIF(WavelogDouble::sampleLogbook());
    ASSERT_TRUE(adif.startsWith("Wavelog ADIF export\r\n<ADIF_VER:5>3.1.4\r\n"));
    ASSERT_TRUE(adif.contains("<NAME:13>Jürgen Müller\r\n")) << "15 bytes, written as 13 characters";
    ASSERT_TRUE(adif.contains("<EOR>\r\n\r\n"));
    const auto counts = store().importADIF(QByteArrayView(adif));
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->records, 7);
    EXPECT_EQ(counts->confirmedQSOs, 5);
    EXPECT_TRUE(store().worked().contains(u"EA8XYZ|20m"_s));
    EXPECT_TRUE(store().confirmed().contains(u"29|20m"_s));
}

// The day is counted from the last complete run, not from the last run. The advances add up to 1
// h, 24 h less 1 ms, exactly 24 h and one minute more. The incremental runs in between do not move
// the date, so the third case starts at 0 again and reads all six QSOs.
TEST_F(WavelogSyncTest, IncrementalRunsStartAtTheCursorUntilADayHasPassed)
{
    connect();
    ASSERT_EQ(run()->outcome, Outcome::completed);
    m_wavelog->addQSO({130, 1, u"DL3NEW"_s, u"20m"_s, u"Käthe"_s, u""_s, u"230"_s, u"N"_s, u""_s});

    const struct {
        const char *name;
        Milliseconds advance;
        bool full;
        qint64 firstCursor;
        qint64 total;
    } cases[] = {
        {"an hour later", 1h, false, 120, 1},
        {"just under a day after the complete run", 23h - 1ms, false, 130, 0},
        {"a day after the complete run", 1ms, false, 0, 6},
        {"full on request", 1min, true, 0, 6},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_clock.advance(c.advance);
        const qsizetype requestsBefore = m_wavelog->requests().size();
        const auto result = run(c.full);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->outcome, Outcome::completed);
        EXPECT_EQ(result->total, c.total);
        // The list of requests grows over the whole test, so the count taken before the run is the
        // index of its first request.
        EXPECT_EQ(requestedCursors().value(requestsBefore), c.firstCursor);
        EXPECT_EQ(storedCursor(), 130);
    }
    EXPECT_EQ(completeRunDate(), m_clock.now()) << "only complete runs store the date";
    EXPECT_TRUE(store().worked().contains(u"DL3NEW|20m"_s));
}

// A page is merged whole or not at all, and the cursor moves only with a merged page. Page one
// therefore stays with cursor 107 while page two leaves no trace. Bad ADIF has an outcome and a
// text of its own, apart from the general failure.
TEST_F(WavelogSyncTest, BrokenADIFKeepsTheEarlierPagesAndNotItsCursor)
{
    connect();
    m_wavelog->failAt(2, Fault::brokenADIF);
    const auto result = run();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, Outcome::invalidADIF);
    EXPECT_EQ(sync().status(), u"Wavelog returned invalid ADIF. Existing data retained."_s);
    EXPECT_EQ(storedCursor(), 107);
    EXPECT_FALSE(completeRunDate());
    EXPECT_TRUE(store().worked().contains(u"DL1ABC|20m"_s));
    EXPECT_FALSE(store().worked().contains(u"DL2XYZ|40m"_s)) << "nothing of the broken page";
    EXPECT_FALSE(sync().busy());

    // The next run is complete again (no complete run ended) and gets everything.
    EXPECT_EQ(run()->outcome, Outcome::completed);
    // Skips the two requests of the failed run. The new run starts at 0 although 107 is stored,
    // because without a date of a complete run the cursor is not used.
    EXPECT_EQ(requestedCursors().mid(2), (QList<qint64>{0, 107, 120}));
    EXPECT_TRUE(store().worked().contains(u"DL2XYZ|40m"_s));
}

TEST_F(WavelogSyncTest, UnusableAnswersEndTheRunAndLeaveTheImportedDataAlone)
{
    // A page of the sample logbook is about a kilobyte, and arrives at once.
    m_limits.maxPageBytes = 1024 * 1024;
    // Keeps the trickle case short. Both limits have to be set before the synchronization is made,
    // which happens once for all the cases.
    m_limits.pageDeadline = 1s;
    connect();
    const struct {
        const char *name;
        Fault fault;
    } cases[] = {
        {"no progress", Fault::noProgress},
        {"redirect", Fault::redirect},
        {"status 401", Fault::unauthorized},
        {"status 500", Fault::serverError},
        {"HTML page", Fault::htmlPage},
        {"wrong marker count", Fault::wrongMarkerCount},
        {"over the size limit, length announced", Fault::oversized},
        {"over the size limit, no length", Fault::oversizedUnannounced},
        {"a byte now and then, past the deadline", Fault::trickle},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh double starts with an empty request list, so the count of two below belongs to
        // this case alone. It also lacks the logbook, page size and key that the fixture gave the
        // first one, so these are set again.
        m_wavelog = std::make_unique<WavelogDouble>(*s_certificates, u"/index.php"_s);
        for (const WavelogQSO &qso : WavelogDouble::sampleLogbook())
            m_wavelog->addQSO(qso);
        m_wavelog->setPageSize(3);
        m_wavelog->allowKey(QString::fromLatin1(kKey), {1, 2});
        m_wavelog->failAt(2, c.fault);
        connect(); // a new port: a new connection with a cursor of its own
        // The store is shared by the cases and holds the first page from the first case on.
        // Comparing with this snapshot shows that a failure removes nothing.
        const TextSet workedBefore = store().worked();

        const auto result = run();
        ASSERT_TRUE(result);
        EXPECT_EQ(result->outcome, Outcome::failed);
        EXPECT_EQ(sync().status(), kFailed);
        EXPECT_EQ(m_wavelog->requests().size(), 2) << "no further page after the failure";
        EXPECT_EQ(storedCursor(), 107) << "the first page's cursor stays";
        EXPECT_FALSE(completeRunDate());
        EXPECT_TRUE(store().worked().contains(u"KH6ABC|15m"_s));
        EXPECT_TRUE(store().worked().contains(workedBefore)) << "nothing removed";
        EXPECT_FALSE(store().worked().contains(u"K9ZZ|10m"_s)) << "nothing of the failed page";
        EXPECT_FALSE(m_wavelog->redirectFollowed());
        EXPECT_FALSE(sync().busy());
        // Bytes already on their way when the client hangs up still count as sent, hence the
        // allowance on top of the page limit.
        EXPECT_LT(m_wavelog->bytesSent(), m_limits.maxPageBytes + TestHttpsServer::inFlightAllowance())
            << "the answer was cut off, not collected";
    }
}

// Reaching the page limit is a failure, yet the pages read until then are kept: 4 × 3 = 12 QSOs
// are counted and the cursor stands behind the fourth page. Repeated runs thus move forward
// instead of fetching the same pages again.
TEST_F(WavelogSyncTest, AServerThatNeverRunsOutOfQSOsIsLeftAfterThePageLimit)
{
    m_limits.maxPages = 4;
    m_wavelog->setEndless(true);
    connect();
    const auto result = run();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, Outcome::failed);
    EXPECT_EQ(sync().status(), kFailed);
    EXPECT_EQ(m_wavelog->requests().size(), 4);
    EXPECT_EQ(result->total, 12) << "four pages of three";
    const qint64 cursor = m_wavelog->requests().last().value(u"fetchfromid"_s).toInteger();
    EXPECT_GT(storedCursor(), cursor) << "the last page counts, and the next run continues after it";
    EXPECT_FALSE(completeRunDate());
    EXPECT_FALSE(sync().busy());
}

TEST_F(WavelogSyncTest, StopDuringARequestEndsTheRunWithTheFailureText)
{
    connect();
    m_wavelog->failAt(1, Fault::silent);
    sync().sync();
    ASSERT_TRUE(waitUntil([&] { return m_wavelog->requests().size() == 1; }, 20s));
    EXPECT_TRUE(sync().busy());
    sync().stop();
    // Checked without running the event loop: stop() reports the end of the run before it returns.
    ASSERT_EQ(m_runs.size(), 1);
    EXPECT_EQ(m_runs.last().outcome, Outcome::failed);
    EXPECT_EQ(sync().status(), kFailed);
    EXPECT_FALSE(sync().busy());
    EXPECT_TRUE(store().worked().isEmpty());
    EXPECT_EQ(storedCursor(), 0);
    runEventLoop(200ms);
    EXPECT_EQ(m_runs.size(), 1) << "the cancelled request reports nothing later";
}

// The run is busy from the call on, but the key arrives through the event loop. As the loop does
// not turn between sync() and stop(), the run ends before a request can be made.
TEST_F(WavelogSyncTest, StopWhileWaitingForTheKeyEndsTheRun)
{
    connect();
    sync().sync();
    EXPECT_TRUE(sync().busy());
    sync().stop();
    EXPECT_FALSE(sync().busy());
    EXPECT_EQ(sync().status(), kFailed);
    runEventLoop(200ms);
    EXPECT_TRUE(m_wavelog->requests().isEmpty()) << "the key that arrives later starts nothing";
    EXPECT_EQ(m_runs.size(), 1);
}

// A second call is dropped, not queued, even when it asks for a full run. The extra 200 ms give a
// queued run time to show itself, and three requests are what one complete run needs.
TEST_F(WavelogSyncTest, SyncWhileBusyDoesNothing)
{
    connect();
    sync().sync();
    const QStringList statuses = m_statuses;
    sync().sync(true);
    EXPECT_EQ(m_statuses, statuses) << "no message either";
    ASSERT_TRUE(waitUntil([&] { return !m_runs.isEmpty(); }, 30s));
    runEventLoop(200ms);
    EXPECT_EQ(m_runs.size(), 1);
    EXPECT_EQ(m_wavelog->requests().size(), 3);
}

// Takes away one part of the connection after the other. Each attempt ends as notConfigured before
// a request is sent, and an empty stored key counts like a missing one.
TEST_F(WavelogSyncTest, AsksForTheConnectionWithoutAddressProfileOrKey)
{
    const auto missingAll = run();
    ASSERT_TRUE(missingAll);
    EXPECT_EQ(missingAll->outcome, Outcome::notConfigured);
    EXPECT_EQ(sync().status(), u"Please save Wavelog URL, station profile and API key."_s);

    saveConnection();
    // After the clearing, the list must hold exactly one text, so the run does not announce a
    // download before it finds that the key is missing.
    m_statuses.clear();
    EXPECT_EQ(run()->outcome, Outcome::notConfigured) << "no key for this connection";
    EXPECT_EQ(m_statuses, QStringList{u"Please save Wavelog URL, station profile and API key."_s});

    m_keys.keys.insert(configuration().identity(), QString());
    EXPECT_EQ(run()->outcome, Outcome::notConfigured) << "an empty key";

    m_keys.keys.insert(configuration().identity(), QString::fromLatin1(kKey));
    // Written past the save action, so the key stays filed under the identity for profile 1 and is
    // not found for 1,2.
    preferences().setText(u"wavelogProfiles"_s, u"1,2"_s);
    EXPECT_EQ(run()->outcome, Outcome::notConfigured) << "another profile set is another identity";
    EXPECT_TRUE(m_wavelog->requests().isEmpty());
}

TEST_F(WavelogSyncTest, SeveralProfilesGoAsAnArrayThatOnlyCurrentWavelogAccepts)
{
    connect(u"2,1"_s);
    m_wavelog->setAcceptsStationArrays(false);
    EXPECT_EQ(run()->outcome, Outcome::failed);
    // The profiles are sorted before they are sent, so "2,1" becomes [1, 2]. A single profile goes
    // as a plain number, as the first test shows.
    EXPECT_EQ(m_wavelog->requests().first().value(u"station_id"_s).toArray(), (QJsonArray{1, 2}));

    m_wavelog->setAcceptsStationArrays(true);
    const auto result = run();
    EXPECT_EQ(result->outcome, Outcome::completed);
    // Five QSOs of profile 1 and two of profile 2. Entity 29 comes from the second profile.
    EXPECT_EQ(result->total, 7);
    EXPECT_TRUE(store().confirmed().contains(u"29|20m"_s));
}

TEST_F(WavelogSyncTest, AStationTheKeyMayNotReadFails)
{
    connect(u"3"_s);
    EXPECT_EQ(run()->outcome, Outcome::failed);
    EXPECT_EQ(sync().status(), kFailed);
}

TEST_F(WavelogSyncTest, StatusFollowsTheInterfaceLanguageOfTheMoment)
{
    connect();
    UIStrings::setEnglish(false);
    const auto result = run();
    // Set back before the first assertion, since a failing ASSERT leaves the function and later
    // tests would then run in German.
    UIStrings::setEnglish(true);
    ASSERT_TRUE(result);
    EXPECT_EQ(m_statuses.first(), u"Wavelog: lade Logdaten …"_s);
    const QString summary = u"Wavelog: 5 QSOs gelesen, 5 neue Rufzeichen/Bänder, 4 neue Bestätigungen · "_s;
    EXPECT_TRUE(m_statuses.last().startsWith(summary))
        << m_statuses.last().toStdString();
}

// The steps that must fail come first, while no connection is stored, so the presence of
// wavelogURL tells whether a step wrote anything. The refused keychain shows the order: the key is
// saved first, and the preferences stay untouched if that fails. The accepted step also tidies its
// input: the API path is cut from the pasted address, " 2, 1 " becomes "1,2" and the key loses its
// blanks.
TEST_F(WavelogSyncTest, SavingAConnectionStoresItAfterTheKey)
{
    const QString pasted = m_wavelog->address() + u"/api/get_contacts_adif/"_s;
    struct Step {
        const char *name;
        QString address;
        QString profiles;
        QString key;
        bool failSaves;
        Bilingual status;
        bool saved;
    };
    const Step steps[] = {
        {"plain http", u"http://127.0.0.1/"_s, u"1"_s, u"k"_s, false, WavelogTexts::saveFailed(), false},
        {"profile zero", pasted, u"0"_s, u"k"_s, false, WavelogTexts::saveFailed(), false},
        {"no key typed and none stored", pasted, u"1"_s, u"  "_s, false, WavelogTexts::enterAPIKey(), false},
        {"keychain refuses", pasted, u"1"_s, u"k"_s, true, WavelogTexts::saveFailed(), false},
        {"key typed", pasted, u" 2, 1 "_s, u"  read-key-1\n"_s, false, WavelogTexts::connectionSaved(), true},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        m_keys.failSaves = step.failSaves;
        const auto result = save(step.address, step.profiles, step.key);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, step.status);
        EXPECT_EQ(result->saved, step.saved);
        EXPECT_EQ(preferences().contains(u"wavelogURL"_s), step.saved);
    }
    EXPECT_EQ(preferences().text(u"wavelogURL"_s), m_wavelog->address());
    EXPECT_EQ(preferences().text(u"wavelogProfiles"_s), u"1,2"_s);
    EXPECT_EQ(m_keys.keys.value(configuration().identity()), u"read-key-1"_s) << "trimmed";
    EXPECT_EQ(m_keys.keys.size(), 1);

    // A complete run, then a blank key keeps the stored one and the date; a new key drops the date.
    ASSERT_EQ(run()->outcome, Outcome::completed);
    ASSERT_TRUE(completeRunDate());
    EXPECT_EQ(save(pasted, u"1,2"_s, QString())->status, WavelogTexts::connectionSaved());
    EXPECT_TRUE(completeRunDate());
    // The typed key equals the stored one and still drops the date: what counts is that a key was
    // typed, not that it differs.
    EXPECT_EQ(save(pasted, u"1,2"_s, u"read-key-1"_s)->status, WavelogTexts::connectionSaved());
    EXPECT_FALSE(completeRunDate()) << "a new key makes the next run complete";

    sync().sync();
    // While a run is in progress a save is refused, even with valid input.
    EXPECT_EQ(save(pasted, u"1"_s, u"k"_s)->status, WavelogTexts::downloadInProgress());
    ASSERT_TRUE(waitUntil([&] { return !sync().busy(); }, 30s));
}

TEST_F(WavelogSyncTest, StartSynchronizesAtOnceAndOnEveryTickWhileAutomatic)
{
    // Set before the synchronization is first used, so that it is made with the short interval.
    m_autoInterval = 100ms;
    connect();
    int ticks = 0;
    sync().onAutoTick = [&] { ++ticks; };
    sync().start();
    // The timer runs even while the setting is off, and its ticks are counted either way. Two
    // ticks without a run show that the setting holds the runs back, not a timer that stands
    // still.
    ASSERT_TRUE(waitUntil([&] { return ticks >= 2; }));
    EXPECT_TRUE(m_runs.isEmpty()) << "automatic synchronization is off by default";

    sync().setAutoSync(true);
    EXPECT_TRUE(preferences().boolean(u"wavelogAuto"_s));
    EXPECT_TRUE(sync().busy()) << "at once";
    ASSERT_TRUE(waitUntil([&] { return m_runs.size() >= 2; }, 20s)) << "and again on the timer";
    EXPECT_EQ(m_runs.first().total, 5);
    // The first run used requests 0 to 2, so index 3 is where the second one begins.
    EXPECT_EQ(requestedCursors().value(3), 120) << "the second run is incremental";

    sync().stop();
    const qsizetype runs = m_runs.size();
    const int ticksAtStop = ticks;
    runEventLoop(500ms); // five intervals
    EXPECT_EQ(ticks, ticksAtStop) << "stopped";
    EXPECT_EQ(m_runs.size(), runs);

    // Changes the stored setting without setAutoSync(), so the running logic has to read the
    // preference itself.
    preferences().setBoolean(u"wavelogAuto"_s, false);
    sync().start();
    ASSERT_TRUE(waitUntil([&] { return ticks >= ticksAtStop + 2; }));
    EXPECT_EQ(m_runs.size(), runs) << "the timer checks the setting on every tick";
}

TEST_F(WavelogSyncTest, AGoneSynchronizationIgnoresItsAnswer)
{
    connect();
    sync().sync();
    // The request leaves right after this status; its answer needs many more event-loop turns.
    ASSERT_TRUE(waitUntil([&] { return m_statuses.contains(WavelogTexts::downloading().en); }, 20s));
    // Destroys the synchronization while its request is open; the answer must then find nobody to
    // report to. From here on sync() must not be called, because it would make a new one.
    m_sync.reset();
    runEventLoop(500ms);
    EXPECT_TRUE(m_runs.isEmpty());
    EXPECT_TRUE(store().worked().isEmpty());
}

// The hook runs when a page has arrived but is not yet merged. Calling sync(true) at that point
// must neither restart the run nor add one, so the cursors and totals equal those of an
// undisturbed run.
TEST_F(WavelogSyncTest, EveryPageIsReadApartAndImportedOnceWhileFurtherSyncsAreIgnored)
{
    connect();
    int arrived = 0;
    sync().onPageArrived = [&] {
        ++arrived;
        sync().sync(true); // the page is being read: the run is still in progress
        EXPECT_TRUE(sync().busy());
    };
    const auto result = run();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, Outcome::completed);
    EXPECT_EQ(arrived, 3);
    EXPECT_EQ(m_runs.size(), 1);
    EXPECT_EQ(requestedCursors(), (QList<qint64>{0, 107, 120}));
    EXPECT_EQ(m_changes, 3) << "one merge for each page, the empty one too";
    EXPECT_EQ(result->newWorked, 5);
    EXPECT_EQ(result->newConfirmations, 4);
    EXPECT_EQ(store().worked().size(), 5);
}

TEST_F(WavelogSyncTest, ANewRunWhileAPageIsReadDropsThatPage)
{
    connect();
    bool restarted = false;
    sync().onPageArrived = [&] {
        // The hook also fires for the pages of the second run. Without this guard each of them
        // would start yet another run.
        if (restarted)
            return;
        restarted = true;
        sync().stop(); // ends the run with the failure text; the page read goes nowhere
        sync().sync(true);
    };
    sync().sync(true);
    ASSERT_TRUE(waitUntil([&] { return m_runs.size() == 2; }, 20s)) << "the new run ends";
    EXPECT_EQ(m_runs[0].outcome, Outcome::failed);
    EXPECT_EQ(m_runs[0].total, 0) << "the first page was read but never imported";
    EXPECT_EQ(m_runs[1].outcome, Outcome::completed);
    EXPECT_EQ(m_runs[1].total, 5);
    // Had the dropped page been merged, its three calls would already be known and only two would
    // be new here.
    EXPECT_EQ(m_runs[1].newWorked, 5) << "the dropped page did not reach the store before";
    EXPECT_EQ(m_runs[1].newConfirmations, 4);
    EXPECT_TRUE(m_statuses.contains(kFailed));
    // The first 0 belongs to the stopped run, the other three requests to the new one.
    EXPECT_EQ(requestedCursors(), (QList<qint64>{0, 0, 107, 120}));
}
