#include "WavelogFixture.h"
#include "dxcc/KeychainKeyStore.h"
#include "dxcc/WavelogTexts.h"
#include "support/EventLoop.h"
#include "support/SecretService.h"

#include <QDirIterator>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

QStringList g_messages;

void keepMessage(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    g_messages.append(QString::fromUtf8(context.category ? context.category : "") + u' ' + message);
}

// The Wavelog keys in gnome-keyring-daemon on a private D-Bus session, through QtKeychain as
// the program uses it. The whole process uses that session and its home folder.
class KeychainTest : public WavelogFixture {
protected:
    static void SetUpTestSuite()
    {
        WavelogFixture::SetUpTestSuite();
        s_missing = SecretService::missing();
        if (!s_missing.isEmpty())
            return;
        s_service = new SecretService;
        if (!s_service->start())
            return;
        s_service->useInThisProcess();
        qInstallMessageHandler(keepMessage);
        QLoggingCategory::setFilterRules(u"*.debug=true"_s);
    }
    static void TearDownTestSuite()
    {
        qInstallMessageHandler(nullptr);
        QLoggingCategory::setFilterRules(QString());
        delete s_service;
        s_service = nullptr;
        WavelogFixture::TearDownTestSuite();
    }

    void SetUp() override
    {
        // scripts/setup.sh installs the Secret Service; without it the keychain goes untested.
        ASSERT_TRUE(s_missing.isEmpty()) << "no Secret Service on this machine: " << s_missing.toStdString() << " missing";
        ASSERT_TRUE(s_service && !s_service->busAddress().isEmpty())
            << "the private Secret Service did not start: " << (s_service ? s_service->error().toStdString() : "");
        g_messages.clear();
    }

    WavelogKeyStore &keyStore() override { return m_keys; }

    std::optional<KeyStoreError> saveKey(const QString &account, const QString &key)
    {
        std::optional<std::optional<KeyStoreError>> result;
        m_keys.saveKey(account, key, [&](const std::optional<KeyStoreError> &error) { result = error; });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }, 20s));
        return result.value_or(KeyStoreError{-1, u"no completion"_s});
    }
    std::optional<QString> readKey(const QString &account)
    {
        std::optional<std::optional<QString>> result;
        m_keys.readKey(account, [&](const std::optional<QString> &key) { result = key; });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }, 20s));
        return result.value_or(std::nullopt);
    }
    bool deleteKey(const QString &account)
    {
        std::optional<bool> deleted;
        m_keys.deleteKey(account, [&](const std::optional<KeyStoreError> &error) { deleted = !error; });
        EXPECT_TRUE(waitUntil([&] { return deleted.has_value(); }, 20s));
        return deleted.value_or(false);
    }

    static QString s_missing;
    static SecretService *s_service;
    KeychainKeyStore m_keys;
};

QString KeychainTest::s_missing;
SecretService *KeychainTest::s_service = nullptr;

} // namespace

TEST_F(KeychainTest, SavesUpdatesReadsAndDeletesKeysInTheSecretService)
{
    const QString account = u"https://log.example.org/index.php|3,7"_s;
    const QString other = u"https://log.example.org/index.php|3"_s;
    EXPECT_EQ(readKey(account), std::nullopt);

    EXPECT_FALSE(saveKey(account, u"first-key"_s));
    EXPECT_EQ(readKey(account), u"first-key"_s);
    EXPECT_FALSE(saveKey(account, u"zweiter-Schlüssel-✓"_s)) << "an update of the same item";
    EXPECT_EQ(readKey(account), u"zweiter-Schlüssel-✓"_s);
    EXPECT_EQ(readKey(other), std::nullopt) << "one item per connection";

    // The item is the Secret Service's own, under the program's service name, for any client.
    const QString secretTool = QStandardPaths::findExecutable(u"secret-tool"_s);
    ASSERT_FALSE(secretTool.isEmpty()) << "secret-tool (libsecret-tools) is missing";
    QProcess lookup;
    lookup.setProcessEnvironment(s_service->environment());
    lookup.start(secretTool, {u"lookup"_s, u"server"_s, KeychainKeyStore::wavelogService(), u"user"_s, account});
    ASSERT_TRUE(lookup.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(lookup.readAllStandardOutput()), u"zweiter-Schlüssel-✓"_s);

    EXPECT_TRUE(deleteKey(account));
    EXPECT_EQ(readKey(account), std::nullopt);
    EXPECT_TRUE(deleteKey(account)) << "a missing key is no failure";
}

TEST_F(KeychainTest, ARunWithTheKeychainLeavesTheKeyInNoFileAndNoOutput)
{
    const QString key = u"wl-ro-5f0c2a9e71b4"_s;
    m_wavelog->allowKey(key, {1});
    const auto saved = save(m_wavelog->address() + u"/api/get_contacts_adif"_s, u"1"_s, u"  "_s + key + u"\n"_s);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->status, WavelogTexts::connectionSaved());
    EXPECT_TRUE(saved->saved);
    EXPECT_EQ(readKey(configuration().identity()), key);

    const auto result = run();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, WavelogRun::Outcome::completed);
    EXPECT_EQ(result->total, 5);
    EXPECT_EQ(m_wavelog->requests().first().value(u"key"_s).toString(), key) << "the key did go to the server";

    // A failed run logs its reasons too.
    m_wavelog->failAt(int(m_wavelog->requests().size()) + 1, WavelogDouble::Fault::unauthorized);
    EXPECT_EQ(run(true)->outcome, WavelogRun::Outcome::failed);
    sync().stop();
    preferences().setText(u"probe"_s, u"written"_s);
    preferences().flush(); // the preferences file is up to date

    EXPECT_FALSE(g_messages.isEmpty()) << "the run logged something to look at";
    for (const QString &message : std::as_const(g_messages))
        EXPECT_FALSE(message.contains(key)) << message.toStdString();
    for (const QString &status : std::as_const(m_statuses))
        EXPECT_FALSE(status.contains(key)) << status.toStdString();
    EXPECT_TRUE(QFile::exists(preferences().file()));
    EXPECT_EQ(filesContaining(m_dir.path(), key.toUtf8()), QStringList()) << "preferences and data folder";
    EXPECT_EQ(filesContaining(s_service->home(), key.toUtf8()), QStringList()) << "the keyring keeps it encrypted";
    EXPECT_FALSE(QDir(s_service->home() + u"/.local/share/keyrings"_s).entryList(QDir::Files).isEmpty())
        << "the keyring's files are where the scan looked";
}

TEST_F(KeychainTest, AKeychainThatNeverAnswersEndsTheRunWithTheFailureText)
{
    m_limits.keyLookup = 500ms;
    const QString key = u"wl-ro-3d9e0b6c"_s;
    m_wavelog->allowKey(key, {1});
    const auto saved = save(m_wavelog->address(), u"1"_s, key);
    ASSERT_TRUE(saved && saved->saved);

    // The service takes the look-up and sits on it, as one waiting on an unlock prompt.
    ASSERT_TRUE(s_service->freeze());
    const auto thawAnyway = qScopeGuard([] { s_service->thaw(); });
    const auto stalled = run();
    ASSERT_TRUE(stalled) << "the run is still busy";
    EXPECT_EQ(stalled->outcome, WavelogRun::Outcome::failed);
    EXPECT_EQ(sync().status(), WavelogTexts::downloadFailed().en);
    EXPECT_FALSE(sync().busy());
    EXPECT_TRUE(m_wavelog->requests().isEmpty());

    // The late answer belongs to a finished run: the next run is the only one that downloads.
    ASSERT_TRUE(s_service->thaw());
    const auto next = run();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->outcome, WavelogRun::Outcome::completed);
    EXPECT_EQ(next->total, 5);
    EXPECT_EQ(m_runs.size(), 2);
    EXPECT_EQ(m_wavelog->requests().size(), 3) << "two pages and the empty one, once";
}
