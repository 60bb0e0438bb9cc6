/*
 * Tests quorvel-tool wavelog from start to end: the tool reads a key from standard input, stores
 * it in the keychain, fetches QSOs page by page from a server double and prints its progress as
 * JSON lines. The double lives in the test process, so the tool has to be run while the event loop
 * turns. Runs within one test share the preferences file and the keychain, and later runs build on
 * what earlier ones stored. Several tests also search the output and the files on disk for the
 * key, which must not turn up there.
 */
#include "ToolRunner.h"
#include "common/PreferencesLock.h"
#include "support/SecretService.h"
#include "support/TestCertificates.h"
#include "support/EventLoop.h"
#include "support/MuteServer.h"
#include "support/WavelogDouble.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace quorvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QByteArray kKey = "wl-tool-93d1e07c";

// quorvel-tool wavelog against the Wavelog double over HTTPS, with its key in a real Secret
// Service on a private D-Bus session.
class ToolWavelog : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so a machine without a Secret Service
    // shows a clear failure instead of misleading ones later.
    void SetUp() override
    {
        const QString missing = SecretService::missing();
        ASSERT_TRUE(missing.isEmpty()) << "no Secret Service on this machine: " << missing.toStdString() << " missing";
        ASSERT_TRUE(m_secrets.start()) << m_secrets.error().toStdString();
        for (const WavelogQSO &qso : WavelogDouble::sampleLogbook())
            m_wavelog.addQSO(qso);
        // With pages of three, the five sample QSOs take two pages, which gives the progress lines
        // for 3 and for 5 QSOs.
        m_wavelog.setPageSize(3);
        // The key may read profile 1 only; asking for profile 2 is how a test provokes a refusal.
        m_wavelog.allowKey(QString::fromLatin1(kKey), {1});
    }

    // Uses the runTool that keeps the event loop going, as the double could not answer while this
    // process was blocked. The CA file makes the tool accept the double's certificate, and the
    // output is collected for the search for the key.
    ToolResult wavelog(const QStringList &options, const QByteArray &input = {})
    {
        QStringList args{u"wavelog"_s, u"--url"_s, m_wavelog.address(), u"--ca"_s, m_certificates.caFile(),
                         u"--preferences"_s, m_dir.path() + u"/preferences.json"_s};
        ToolResult result = runTool(args + options, input, m_secrets.environment());
        m_outputs += result.out + result.err;
        return result;
    }

    // The order matters: m_wavelog is built from m_certificates, so the certificates must be
    // declared before it and are destroyed after it.
    TestCertificates m_certificates;
    WavelogDouble m_wavelog{m_certificates};
    SecretService m_secrets;
    QTemporaryDir m_dir;
    QByteArray m_outputs;
};

} // namespace

TEST_F(ToolWavelog, SavesTheKeyRunsAndPrintsEveryStatusAndTheTotals)
{
    // The key comes with a newline here and without one in the other tests; both have to work.
    const ToolResult first = wavelog({u"--profiles"_s, u"1"_s, u"--key-stdin"_s}, kKey + "\n");
    ASSERT_EQ(first.exitCode, 0) << first.err.constData();
    const QList<QJsonObject> lines = first.jsonLines();
    // Saved, loading, one line for each of the two pages, the summary and the totals make six.
    ASSERT_EQ(lines.size(), 6) << first.out.constData();
    EXPECT_EQ(lines[0], (QJsonObject{{"status", "Verbindung gespeichert."}}));
    EXPECT_EQ(lines[1], (QJsonObject{{"status", "Wavelog: lade Logdaten …"}}));
    EXPECT_EQ(lines[2], (QJsonObject{{"status", "Wavelog: 3 QSOs gelesen …"}}));
    EXPECT_EQ(lines[3], (QJsonObject{{"status", "Wavelog: 5 QSOs gelesen …"}}));
    // Only the beginning is compared; the rest of the line after the dot is left open.
    EXPECT_TRUE(lines[4]["status"].toString().startsWith(
        u"Wavelog: 5 QSOs gelesen, 5 neue Rufzeichen/Bänder, 4 neue Bestätigungen · "_s));
    EXPECT_EQ(lines[5], (QJsonObject{{"total", 5}, {"newWorked", 5}, {"newConfirmations", 4}, {"cursor", 120}}));

    // The key now comes from the keychain; the run continues after the cursor.
    const ToolResult second = wavelog({u"--profiles"_s, u"1"_s});
    ASSERT_EQ(second.exitCode, 0) << second.err.constData();
    EXPECT_EQ(second.jsonLines().last(),
              (QJsonObject{{"total", 0}, {"newWorked", 0}, {"newConfirmations", 0}, {"cursor", 120}}));
    // The cursor saved by the first run is what the second one asks the server to continue from,
    // which is why it finds nothing new.
    EXPECT_EQ(m_wavelog.requests().last()["fetchfromid"].toInteger(), 120);

    const ToolResult full = wavelog({u"--profiles"_s, u"1"_s, u"--full"_s});
    ASSERT_EQ(full.exitCode, 0) << full.err.constData();
    // With --full the five QSOs are read again in spite of the saved cursor, yet their
    // confirmations are no longer new.
    EXPECT_EQ(full.jsonLines().last()["total"].toInt(), 5);
    EXPECT_EQ(full.jsonLines().last()["newConfirmations"].toInt(), 0) << "all known from the first run";

    EXPECT_FALSE(m_outputs.contains(kKey));
    EXPECT_EQ(filesContaining(m_dir.path(), kKey), QStringList());
    // Covers the keychain's own files too, where the key must not be stored in readable form.
    EXPECT_EQ(filesContaining(m_secrets.home(), kKey), QStringList());
}

TEST_F(ToolWavelog, FailsWithTheMessageOfWhatIsWrong)
{
    // This has to be the first run of the test, while no key has been handed over yet.
    const ToolResult noKey = wavelog({u"--profiles"_s, u"1"_s});
    EXPECT_EQ(noKey.exitCode, 1);
    EXPECT_EQ(lastErrorLine(noKey), "quorvel-tool: Bitte API-Schlüssel eingeben.");
    EXPECT_TRUE(noKey.out.isEmpty());

    // The empty entry between the commas is not a numeric profile ID, so saving the connection
    // already fails.
    const ToolResult badProfiles = wavelog({u"--profiles"_s, u"1,,2"_s, u"--key-stdin"_s}, kKey);
    EXPECT_EQ(badProfiles.exitCode, 1);
    EXPECT_EQ(lastErrorLine(badProfiles),
              "quorvel-tool: Speichern fehlgeschlagen. HTTPS-Adresse, numerische Profil-IDs und "
              "Schlüsselbundzugriff prüfen.");

    // The key may not read profile 2: Wavelog answers 401.
    const ToolResult refused = wavelog({u"--profiles"_s, u"2"_s, u"--key-stdin"_s}, kKey);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(lastErrorLine(refused), "quorvel-tool: Wavelog-Abruf fehlgeschlagen. Adresse, Schlüssel und Profil "
                                     "prüfen. Bereits importierte Daten bleiben erhalten.");
    // Even a refused run ends its output with the totals, here with nothing read and the cursor
    // still at 0.
    EXPECT_EQ(refused.jsonLines().last(),
              (QJsonObject{{"total", 0}, {"newWorked", 0}, {"newConfirmations", 0}, {"cursor", 0}}));
    EXPECT_FALSE(m_outputs.contains(kKey));
}

TEST_F(ToolWavelog, LeavesAPreferencesFileAloneThatAnotherProgramUses)
{
    quorvel::Bilingual refusal;
    // The lock lasts as long as held exists, so it has to stay in scope until the tool has ended.
    const auto held = quorvel::PreferencesLock::acquire(m_dir.path() + u"/preferences.json"_s, &refusal);
    ASSERT_TRUE(held) << refusal.en.toStdString();
    const ToolResult result = wavelog({u"--profiles"_s, u"1"_s, u"--key-stdin"_s}, kKey);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains("is already in use") && result.err.contains("ist schon in Gebrauch"))
        << result.err.toStdString();
    EXPECT_TRUE(result.out.isEmpty()) << "nothing was synchronized";
    // Neither taking the lock nor the refused run may create the preferences file.
    EXPECT_FALSE(QFile::exists(m_dir.path() + u"/preferences.json"_s));
}

TEST_F(ToolWavelog, WithoutAWorkingKeychainTheKeyIsNotSavedAnywhere)
{
    QProcessEnvironment environment = m_secrets.environment();
    // Points the tool to a bus socket that does not exist, so the keychain cannot be reached. The
    // wavelog helper always passes the working environment, so runTool is called directly and the
    // result is searched for the key here.
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path="_s + m_dir.path() + u"/no-bus"_s);
    const ToolResult result = runTool({u"wavelog"_s, u"--url"_s, m_wavelog.address(), u"--profiles"_s, u"1"_s,
                                       u"--key-stdin"_s, u"--ca"_s, m_certificates.caFile(), u"--preferences"_s,
                                       m_dir.path() + u"/preferences.json"_s},
                                      kKey, environment);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(lastErrorLine(result),
              "quorvel-tool: Speichern fehlgeschlagen. HTTPS-Adresse, numerische Profil-IDs und "
              "Schlüsselbundzugriff prüfen.");
    // The key is saved before anything is fetched, so a failure to save means the server hears
    // nothing.
    EXPECT_TRUE(m_wavelog.requests().isEmpty());
    EXPECT_FALSE((result.out + result.err).contains(kKey));
    EXPECT_EQ(filesContaining(m_dir.path(), kKey), QStringList());
    EXPECT_EQ(filesContaining(m_secrets.home(), kKey), QStringList()) << "no plaintext fallback";
}

TEST_F(ToolWavelog, CtrlCEndsAHangingRunWithWholeLinesAndStatusZero)
{
    MuteServer server; // accepts and never answers: the run waits for good
    // runTool returns only when the tool has ended, so the process is started by hand to be
    // interrupted while it runs.
    QProcess tool;
    tool.setProcessEnvironment(m_secrets.environment());
    tool.start(QStringLiteral(QUORVEL_TOOL),
               {u"wavelog"_s, u"--url"_s, QStringLiteral("https://127.0.0.1:%1").arg(server.port()), u"--profiles"_s,
                u"1"_s, u"--key-stdin"_s, u"--ca"_s, m_certificates.caFile(), u"--preferences"_s,
                m_dir.path() + u"/preferences.json"_s});
    ASSERT_TRUE(tool.waitForStarted());
    tool.write(kKey);
    tool.closeWriteChannel();
    // The connection is saved and the first page asked for before the interruption.
    const QJsonObject saved = waitForJsonLine(tool, [](const QJsonObject &line) { return line.contains(u"status"_s); });
    // An empty object means that no status line came within the time-out.
    ASSERT_FALSE(saved.isEmpty()) << tool.readAllStandardError().constData();
    ASSERT_TRUE(waitUntil([&] { return server.accepted() >= 1; })) << tool.readAllStandardError().constData();
    // The wait must time out here; a tool that had ended by itself would make the interruption
    // prove nothing.
    ASSERT_FALSE(tool.waitForFinished(100)) << "it waits for the answer: " << tool.readAllStandardError().constData();

    EXPECT_EQ(interrupt(tool), 0) << tool.readAllStandardError().constData();
    const QByteArray rest = tool.readAllStandardOutput();
    // The output may be empty or hold further lines, but the last one must be complete. The split
    // then leaves an empty piece after the final newline, which the loop below accepts.
    EXPECT_TRUE(rest.isEmpty() || rest.endsWith('\n')) << rest.constData();
    for (const QByteArray &line : rest.split('\n'))
        EXPECT_TRUE(line.isEmpty() || QJsonDocument::fromJson(line).isObject()) << line.constData();
}
