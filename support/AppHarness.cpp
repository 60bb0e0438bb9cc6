/*
 * Runs an App for tests with its own directory, preferences and clock. Each environment goes
 * through prepared(), which replaces the default servers with loopback addresses, before the
 * constructor or restart() hands it to a new App. startAs() then applies the controls and records
 * the port that sentNothingTo() later sends to, so it has to come first. The datagram builders
 * stamp their times from the harness's clock.
 */
#include "AppHarness.h"

#include "ShippedCountryFile.h"

#include "feed/FeedState.h"
#include "support/EventLoop.h"
#include "wsjtx/WireHeader.h"

#include <QDateTime>
#include <QJsonDocument>

namespace quorvel::test {

AppHarness::AppHarness(AppEnvironment environment, bool launched)
    : m_dirPath(m_dir.path()),
      m_clock(timestampFromMillis(QDateTime::currentMSecsSinceEpoch())),
      m_preferences(std::make_unique<Preferences>(m_dirPath + QStringLiteral("/preferences.json")))
{
    UIStrings::setEnglish(true);
    // No window a test opens may fetch map tiles from the internet: the outline alone.
    m_preferences->setText(QStringLiteral("mapTileURL"), QString());
    m_app = std::make_unique<App>(*m_preferences, prepared(std::move(environment)), m_clock);
    if (launched)
        m_app->launch();
}

void AppHarness::restart(AppEnvironment environment, bool launched)
{
    // The App was given a reference to the preferences, so it must go before they are replaced.
    m_app.reset();
    // Opens the same path again, so settings reach the new App through the file and not through
    // the old object.
    m_preferences = std::make_unique<Preferences>(m_dirPath + QStringLiteral("/preferences.json"));
    m_app = std::make_unique<App>(*m_preferences, prepared(std::move(environment)), m_clock);
    if (launched)
        m_app->launch();
}

QByteArray spotPayload(const QJsonObject &report)
{
    return QJsonDocument(report).toJson(QJsonDocument::Compact);
}

AppEnvironment offlineEnvironment(const QString &dataDirectory, AppEnvironment environment)
{
    environment.dataDirectory = dataDirectory;
    environment.ctyHost = QStringLiteral("127.0.0.1:1");
    environment.feedHost = QStringLiteral("127.0.0.1");
    environment.feedPort = 1;
    // An hour between attempts keeps the feed resting in Reconnecting, the state startAs() waits
    // for.
    environment.feedIntervals.reconnect = std::chrono::hours(1);
    return environment;
}

AppEnvironment AppHarness::prepared(AppEnvironment environment)
{
    environment.zeroPortPicksAFreeOne = true;
    // The shipped database is filled in only when the test set neither a country file nor a
    // database of its own.
    if (environment.dxccSources.bundledCty == DXCCSources().bundledCty && !environment.dxccSources.bundledDatabase)
        environment.dxccSources.bundledDatabase = shippedCountryDatabase();
    // The default host means that the test supplied no broker. It must be compared before
    // offlineEnvironment() overwrites feedHost, and startAs() uses the result.
    m_withoutBroker = environment.feedHost == MQTT::defaultHost();
    if (m_withoutBroker)
        return offlineEnvironment(m_dirPath + QStringLiteral("/data"), std::move(environment));
    environment.dataDirectory = m_dirPath + QStringLiteral("/data");
    // A test with its own broker keeps its feed settings, but the default country file host is
    // still replaced so that no download leaves the machine.
    if (environment.ctyHost == CTYUpdate::kDefaultHost)
        environment.ctyHost = QStringLiteral("127.0.0.1:1");
    return environment;
}

bool AppHarness::startAs(const QString &call, quint16 port, SettingsControls controls)
{
    controls.call = call;
    controls.port = QString::number(port);
    m_app->setControls(controls);
    m_app->start();
    // For port 0 the number actually bound is read back; after a failed start the requested one is
    // kept.
    m_port = m_app->lastStartSucceeded() ? m_app->reception().listeningPort() : port;
    // Lets the first connection attempt fail before the test goes on. If the wait runs out, the
    // return value still reports only whether the start succeeded.
    if (m_app->lastStartSucceeded() && m_withoutBroker)
        waitUntil([this] { return feedStateText(m_app->feed().state()) == feedStateText(FeedState::Reconnecting); });
    return m_app->lastStartSucceeded();
}

QByteArray AppHarness::decode(const QString &message, int snr, int ageSeconds, const QString &id) const
{
    // Only the time of day is sent: an age of 30 seconds at 00:00:10 gives 86,380,000, which is
    // 23:59:40 of the day before.
    const quint32 stamp = millisOfDay(m_clock.now() - std::chrono::seconds(ageSeconds));
    return decodeDatagram({.timeMillis = stamp, .snr = snr, .message = message}, id);
}

QByteArray AppHarness::reply(const QString &message, int snr, int ageSeconds, const QString &id) const
{
    const quint32 stamp = millisOfDay(m_clock.now() - std::chrono::seconds(ageSeconds));
    return replyDatagram({.timeMillis = stamp, .snr = snr, .message = message}, id);
}

// Uses a Heartbeat as a marker, since silence cannot be observed directly: if its answer is the
// first datagram to arrive, nothing was waiting before it. An earlier Reply would come first with
// type 4 and give false. A failed send or a missing answer gives false too, and a successful call
// consumes the datagram it received.
bool AppHarness::sentNothingTo(LoopbackSocket &instance, const QString &id)
{
    constexpr quint32 kHeartbeat = 0; // the message type of the WSJT-X protocol
    if (!instance.sendTo(heartbeatDatagram(id), QStringLiteral("127.0.0.1"), m_port))
        return false;
    std::optional<LoopbackSocket::Datagram> first;
    if (!waitUntil([&] { return (first = instance.receive(std::chrono::milliseconds(0))).has_value(); }))
        return false;
    const auto header = WireHeader::read(first->bytes);
    return header && header->type == kHeartbeat;
}

} // namespace quorvel::test
