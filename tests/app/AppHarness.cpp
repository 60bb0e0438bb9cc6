/*
 * Builds the app under test on a temporary directory, a clock set from system time and English
 * texts. Construction and restart both pass the environment through prepared, which swaps default
 * hosts for loopback ones and notes whether a broker is in play. startAs uses that note to decide
 * whether to wait for the first failed connection.
 */
#include "AppHarness.h"

#include "feed/FeedState.h"
#include "support/EventLoop.h"
#include "support/LoopbackSocket.h"

#include <QDateTime>

namespace quorvel::test {

AppHarness::AppHarness(AppEnvironment environment, bool launched)
    : m_dirPath(m_dir.path()),
      m_clock(timestampFromMillis(QDateTime::currentMSecsSinceEpoch())),
      m_preferences(std::make_unique<Preferences>(m_dirPath + QStringLiteral("/preferences.json")))
{
    UIStrings::setEnglish(true);
    m_app = std::make_unique<App>(*m_preferences, prepared(std::move(environment)), m_clock);
    if (launched)
        m_app->launch();
}

void AppHarness::restart(AppEnvironment environment, bool launched)
{
    // The app works on the Preferences object, so it must be gone before that object is replaced.
    m_app.reset();
    m_preferences = std::make_unique<Preferences>(m_dirPath + QStringLiteral("/preferences.json"));
    m_app = std::make_unique<App>(*m_preferences, prepared(std::move(environment)), m_clock);
    if (launched)
        m_app->launch();
}

AppEnvironment AppHarness::prepared(AppEnvironment environment)
{
    // Noted before feedHost is overwritten below; afterwards the default could no longer be
    // recognised.
    m_withoutBroker = environment.feedHost == MQTT::defaultHost();
    environment.dataDirectory = m_dirPath + QStringLiteral("/data");
    if (environment.ctyHost == DXCCStore::kDefaultCtyHost)
        environment.ctyHost = QStringLiteral("127.0.0.1:1");
    if (environment.feedHost == MQTT::defaultHost()) {
        // No broker: a closed loopback port. The feed fails once at start and waits an hour
        // before it tries again, so it never empties remote reports a test files by hand.
        environment.feedHost = QStringLiteral("127.0.0.1");
        environment.feedPort = 1;
        environment.feedIntervals.reconnect = std::chrono::hours(1);
    }
    return environment;
}

bool AppHarness::startAs(const QString &call, quint16 port, SettingsControls controls)
{
    m_port = port ? port : LoopbackSocket::freePort();
    controls.call = call;
    controls.port = QString::number(m_port);
    m_app->setControls(controls);
    m_app->start();
    // The result of the wait is ignored: a feed that does not reach Reconnecting does not make the
    // start fail.
    if (m_app->lastStartSucceeded() && m_withoutBroker)
        waitUntil([this] { return m_app->netStatus() == feedStateText(FeedState::Reconnecting); });
    return m_app->lastStartSucceeded();
}

QByteArray AppHarness::decode(const QString &message, int snr, int ageSeconds, const QString &id) const
{
    // The age is taken off the full timestamp before the date is cut away: at 00:00:10 an age of
    // 46 s gives 23:59:24, not a negative time.
    const quint32 stamp = millisOfDay(m_clock.now() - std::chrono::seconds(ageSeconds));
    return decodeDatagram({.timeMillis = stamp, .snr = snr, .message = message}, id);
}

} // namespace quorvel::test
