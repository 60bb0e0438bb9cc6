/*
 * Follows a country-file update from the HTTPS request to the saved file and the store in use. A
 * test sets the server's response, calls update, and then compares the status text, the version in
 * use, the bytes on disk and the saved dates. The update completes later through the event loop,
 * so the tests keep the loop running while they wait. The store and the updater are made on first
 * use, which is why files, host and preferences must be set up before them.
 */
#include "CtySamples.h"
#include "StoreFixture.h"
#include "common/UIStrings.h"
#include "support/EventLoop.h"
#include "support/FileSizeLimit.h"
#include "support/TestCertificates.h"
#include "support/TestHttpsServer.h"

#include <QDir>
#include <QTimer>

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString kPath = u"/bigcty/cty.dat"_s;
const QString kFailedEnglish = u"Update failed. Previous data retained."_s;

// The store against a small HTTPS server on loopback whose throw-away authority the web
// transport trusts as an extra CA. The store starts from a downloaded file of an earlier day.
class DXCCUpdateTest : public StoreFixture {
protected:
    // Runs before the first fixture is constructed, which both m_server and the constructor rely
    // on when they dereference the pointer. All tests of the suite share these certificates.
    static void SetUpTestSuite() { s_certificates = new TestCertificates; }
    static void TearDownTestSuite() { delete s_certificates; }

    // The members are initialised before this body runs, so the server already has its port. The
    // earlier file has to be written before a test first calls store(), which reads it.
    DXCCUpdateTest()
    {
        m_transport = std::make_unique<WebTransport>(*TlsTrust::withExtraAuthorities({s_certificates->caFile()}));
        m_host = u"127.0.0.1:%1"_s.arg(m_server.port());
        QDir().mkpath(dataFolder());
        writeFile(downloadedFile(), m_previous);
        // The language applies to the whole process, and the comparisons with kFailedEnglish
        // depend on it.
        UIStrings::setEnglish(true);
    }

    // Runs update and waits for its completion; nothing when none came within the time.
    std::optional<QString> update(bool force, std::chrono::milliseconds wait = 20s)
    {
        std::optional<QString> status;
        ctyUpdate().update(force, [&](const QString &text) { status = text; });
        waitUntil([&] { return status.has_value(); }, wait);
        return status;
    }

    // An empty text stands for a store without a database.
    QString version() { return store().database() ? store().database()->version() : QString(); }

    static TestCertificates *s_certificates;
    TestHttpsServer m_server{*s_certificates};
    const QByteArray m_previous = storeCty(u"VER20240101"_s).toUtf8();
};

TestCertificates *DXCCUpdateTest::s_certificates = nullptr;

} // namespace

TEST_F(DXCCUpdateTest, InstallsAndStoresAValidFile)
{
    const QByteArray fresh = storeCty(u"VER20990101"_s).toUtf8();
    m_server.setResponse(kPath, {.body = fresh});
    // Also makes the store, which now holds the earlier file. The new version seen later has
    // therefore replaced data already in use.
    ASSERT_EQ(version(), u"VER20240101"_s);

    // Unforced, yet due, because no earlier attempt is recorded.
    const auto status = update(false);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, store().dataStatus());
    EXPECT_TRUE(status->startsWith(u"VER20990101 · "_s)) << status->toStdString();
    EXPECT_EQ(version(), u"VER20990101"_s);
    EXPECT_EQ(readFile(downloadedFile()), fresh);
    // The test clock moves only when a test advances it, so the saved times can be compared
    // exactly.
    EXPECT_EQ(preferences().date(u"dxUpdated"_s), m_clock.now());
    EXPECT_EQ(preferences().date(u"dxChecked"_s), m_clock.now());
    EXPECT_EQ(m_changes, 1);
    EXPECT_FALSE(ctyUpdate().busy());
    EXPECT_EQ(m_server.requests(kPath), 1);
    EXPECT_EQ(restart().database()->version(), u"VER20990101"_s) << "the next start reads the stored file";
}

TEST_F(DXCCUpdateTest, ResolvesThroughTheNewFileAtOnce)
{
    // The new file hands the DA prefix to Hawaii (a later alias wins).
    QString moved = storeCty(u"VER20990101"_s);
    // DA is still listed under Germany as well, but the Hawaii record comes later in the text and
    // takes it over.
    moved.replace(u"AH6,KH6"_s, u"DA,AH6,KH6"_s);
    m_server.setResponse(kPath, {.body = moved.toUtf8()});
    const auto entityOf = [this](QStringView call) {
        const auto result = store().resolve(call);
        // 0 stands for "no entity"; no id in the sample list is 0.
        return result ? result->entity.id : 0;
    };
    // Both calls are resolved before the update, so an answer remembered from the old file would
    // show up below.
    ASSERT_EQ(entityOf(u"DA1ABC"), 230);
    ASSERT_EQ(entityOf(u"KH6ABC"), 110);

    ASSERT_TRUE(update(true));
    EXPECT_EQ(version(), u"VER20990101"_s);
    EXPECT_EQ(entityOf(u"DA1ABC"), 110);
    EXPECT_EQ(entityOf(u"DL1ABC"), 230);
    EXPECT_EQ(entityOf(u"KH6ABC"), 110);
}

TEST_F(DXCCUpdateTest, AcceptsABodyOfJustUnderFiveMillionBytes)
{
    QByteArray fresh = storeCty(u"VER20990101"_s).toUtf8();
    // Pads with blanks after the last record to exactly one byte below the size that the next test
    // expects to be refused. The blanks do not disturb the parsing and are saved with the rest.
    fresh += QByteArray(4'999'999 - fresh.size(), ' ');
    m_server.setResponse(kPath, {.body = fresh});
    EXPECT_TRUE(update(true).value_or(QString()).startsWith(u"VER20990101"_s));
    EXPECT_EQ(readFile(downloadedFile()).size(), 4'999'999);
}

TEST_F(DXCCUpdateTest, KeepsThePreviousDataWhenTheDownloadIsUnusable)
{
    const QByteArray valid = storeCty(u"VER20990101"_s).toUtf8();
    struct Case {
        const char *name;
        TestHttpsServer::Response response;
    };
    // Apart from the HTML page and the short file, each body is valid in itself, so only the
    // status, the size or the stray last byte can be the reason for refusal. 0xFF does not occur
    // in UTF-8, and 300 prefixes are one too few.
    const Case cases[] = {
        {"HTML page with status 200", {.contentType = "text/html", .body = "<html><body>Maintenance</body></html>"}},
        {"status 404", {.status = 404, .body = valid}},
        {"body of 5,000,000 bytes", {.body = valid + QByteArray(5'000'000 - valid.size(), ' ')}},
        {"invalid UTF-8", {.body = valid + "\xFF"}},
        {"too few entries", {.body = ctyFiller(300, 101).toUtf8()}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_server.setResponse(kPath, c.response);
        // Moves the time on, so that the attempt saved by this case differs from that of the case
        // before.
        m_clock.advance(1h);
        const int changes = m_changes;
        EXPECT_EQ(update(true), kFailedEnglish);
        EXPECT_EQ(version(), u"VER20240101"_s);
        EXPECT_EQ(readFile(downloadedFile()), m_previous);
        EXPECT_FALSE(preferences().date(u"dxUpdated"_s));
        EXPECT_EQ(preferences().date(u"dxChecked"_s), m_clock.now()) << "a failed attempt counts as the day's attempt";
        EXPECT_EQ(m_changes, changes);
        EXPECT_FALSE(ctyUpdate().busy());
    }
    // One request for each case: a failure is not retried.
    EXPECT_EQ(m_server.requests(kPath), int(std::size(cases)));
}

TEST_F(DXCCUpdateTest, FailsInTheInterfaceLanguageWhenTheFileCannotBeWritten)
{
    m_server.setResponse(kPath, {.body = storeCty(u"VER20990101"_s).toUtf8()});
    // The store must read the earlier file before a folder takes its place.
    store();
    QFile::remove(downloadedFile());
    ASSERT_TRUE(QDir().mkpath(downloadedFile())); // a folder where the file should go
    UIStrings::setEnglish(false);
    const auto status = update(true);
    // Set back before the checks, because the setting outlives this test.
    UIStrings::setEnglish(true);
    EXPECT_EQ(status, u"Aktualisierung fehlgeschlagen. Vorheriger Datenstand bleibt erhalten."_s);
    // The new data was valid, but it is not put to use when it cannot be saved.
    EXPECT_EQ(version(), u"VER20240101"_s);
}

TEST_F(DXCCUpdateTest, AFullDiskFailsTheUpdateAndKeepsThePreviousFile)
{
    QByteArray fresh = storeCty(u"VER20990101"_s).toUtf8();
    // The blanks take the file well past the limit of 65,536 bytes set below, so writing it cannot
    // succeed.
    fresh += QByteArray(200'000, ' ');
    m_server.setResponse(kPath, {.body = fresh});
    store();
    std::optional<QString> status;
    {
        // The limit lasts for this block only; the status is declared outside it so that the
        // checks run without the limit.
        const FileSizeLimit full(64 * 1024);
        status = update(true);
    }
    EXPECT_EQ(status, kFailedEnglish);
    EXPECT_EQ(version(), u"VER20240101"_s);
    EXPECT_EQ(readFile(downloadedFile()), m_previous) << "the previous file is whole";
}

TEST_F(DXCCUpdateTest, DownloadsAtMostOnceADayUnlessForced)
{
    m_server.setResponse(kPath, {.body = storeCty(u"VER20990101"_s).toUtf8()});
    // Places the last attempt one millisecond short of a day ago. Advancing the clock by that
    // millisecond makes it exactly 24 hours, which counts as due.
    preferences().setDate(u"dxChecked"_s, m_clock.now() - 24h + 1ms);
    EXPECT_EQ(update(false, 300ms), std::nullopt) << "not due: no completion";
    EXPECT_EQ(m_server.requests(kPath), 0);
    EXPECT_FALSE(ctyUpdate().busy());

    m_clock.advance(1ms);
    EXPECT_TRUE(update(false).has_value()) << "due exactly a day after the last attempt";
    EXPECT_EQ(m_server.requests(kPath), 1);

    // The attempt just made has renewed the saved time, so only a forced update gets through.
    EXPECT_EQ(update(false, 300ms), std::nullopt);
    EXPECT_TRUE(update(true).has_value());
    EXPECT_EQ(m_server.requests(kPath), 2);
}

TEST_F(DXCCUpdateTest, IgnoresACallWhileADownloadRuns)
{
    m_server.setResponse(kPath, {.body = storeCty(u"VER20990101"_s).toUtf8()});
    int first = 0;
    int second = 0;
    ctyUpdate().update(true, [&](const QString &) { ++first; });
    EXPECT_TRUE(ctyUpdate().busy());
    // The second call is dropped, not queued: its completion never runs.
    ctyUpdate().update(true, [&](const QString &) { ++second; });
    EXPECT_TRUE(waitUntil([&] { return first == 1; }, 20s));
    // Keeps the loop running a little longer, so that a late second completion or request would be
    // noticed.
    runEventLoop(200ms);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(m_server.requests(kPath), 1);
    EXPECT_EQ(version(), u"VER20990101"_s);
}

TEST_F(DXCCUpdateTest, ABadHostSettingFailsWithoutARequest)
{
    // Each names the test server somewhere in it, so a request made anyway would reach it.
    const QString server = u"127.0.0.1:%1"_s.arg(m_server.port());
    m_server.setResponse(kPath, {.body = storeCty(u"VER20990101"_s).toUtf8()});
    // In turn a path with a query, a user name, a fragment and a leading blank, none of which
    // belongs in a plain host with a port.
    const QString hosts[] = {server + u"/evil?x="_s, u"user@"_s + server, server + u"#"_s, u" "_s + server};
    for (const QString &host : hosts) {
        SCOPED_TRACE(host.toStdString());
        m_host = host;
        m_ctyUpdate.reset(); // the host is read when the update is made
        EXPECT_EQ(update(true), kFailedEnglish);
        EXPECT_FALSE(ctyUpdate().busy());
        // Counts connections and not requests, so that even a connection without a request would
        // be noticed.
        EXPECT_EQ(m_server.connections(), 0);
        EXPECT_EQ(version(), u"VER20240101"_s);
    }
    m_host = server;
    m_ctyUpdate.reset();
    // The counter-check: the server can be reached, so the zero connections above come from the
    // refused settings.
    EXPECT_NE(update(true), kFailedEnglish) << "the same server by a plain host name is asked";
    EXPECT_EQ(m_server.connections(), 1);
}

TEST_F(DXCCUpdateTest, AStoreThatIsGoneIgnoresItsDownload)
{
    m_server.setResponse(kPath, {.body = storeCty(u"VER20990101"_s).toUtf8()});
    bool completed = false;
    ctyUpdate().update(true, [&](const QString &) { completed = true; });
    // Both objects go while the download is still pending.
    m_ctyUpdate.reset();
    m_store.reset();
    // The request still arrives at the server. Waiting for it, and then running the loop on, gives
    // a late completion the chance to show itself.
    EXPECT_TRUE(waitUntil([&] { return m_server.requests(kPath) == 1; }, 20s));
    runEventLoop(300ms);
    EXPECT_FALSE(completed);
    EXPECT_EQ(readFile(downloadedFile()), m_previous);
}

TEST_F(DXCCUpdateTest, CallsWhileTheNewFileIsReadAreIgnoredAndItIsInstalledOnce)
{
    // The file is read on a thread of its own after the download; the store stays busy until
    // the new data is installed, so a call at any moment of that is ignored.
    m_server.setResponse(kPath, {.body = (storeCty(u"VER20990101"_s) + ctyFiller(20'000, 20'000)).toUtf8()});
    int completions = 0;
    int ignoredCompletions = 0;
    int calls = 0;
    QTimer caller;
    QObject::connect(&caller, &QTimer::timeout, [&] {
        ++calls;
        ctyUpdate().update(true, [&](const QString &) { ++ignoredCompletions; });
    });
    ctyUpdate().update(true, [&](const QString &status) {
        ++completions;
        EXPECT_TRUE(status.startsWith(u"VER20990101 · "_s)) << status.toStdString();
        // The updater must already be free when it reports. The timer is stopped right here, since
        // its next call would otherwise start another download.
        EXPECT_FALSE(ctyUpdate().busy());
        caller.stop();
    });
    // An interval of 0 fires on each pass of the event loop, so the calls are spread over the
    // download and the reading.
    caller.start(0);
    ASSERT_TRUE(waitUntil([&] { return completions > 0; }, 20s));
    runEventLoop(200ms);
    // Makes sure the timer fired at all; without such calls the checks below would prove nothing.
    EXPECT_GT(calls, 0);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(ignoredCompletions, 0);
    EXPECT_EQ(m_changes, 1);
    EXPECT_EQ(m_server.requests(kPath), 1);
    EXPECT_EQ(version(), u"VER20990101"_s);
}
