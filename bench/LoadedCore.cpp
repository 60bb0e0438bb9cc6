/*
 * Starts an App on a temporary folder and a fake clock, then fills it by handing datagrams and
 * spots straight to its readers, without a socket, and refreshes the table once. Preferences and
 * environment must be complete before the App is made. core() shares one instance, so what one
 * benchmark changes stays for the next.
 */
#include "LoadedCore.h"

#include "AppHarness.h"
#include "support/DatagramBuilder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonObject>

namespace quorvel::bench {

LoadedCore::LoadedCore(const std::function<void(AppEnvironment &)> &peers)
    : m_clock(timestampFromMillis(QDateTime::currentMSecsSinceEpoch())),
      m_preferences(m_dir.path() + "/preferences.json")
{
    m_preferences.setText("fallback", "20m");
    AppEnvironment environment = test::offlineEnvironment(m_dir.path() + "/data");
    // Runs after the offline defaults, so it can replace them, but before the port setting below,
    // which therefore wins.
    if (peers)
        peers(environment);
    // A free port, bound at Start: benchmarks of other worktrees may run at the same time.
    environment.zeroPortPicksAFreeOne = true;
    m_app = std::make_unique<App>(m_preferences, environment, m_clock);
    m_app->setControls({.call = "DL1ABC", .port = QStringLiteral("0")});
    m_app->start();
    // Read after start, because the controls asked for port 0 and the real number comes from the
    // listener.
    m_udpPort = m_app->reception().listeningPort();
    // Let the feed's failed connection attempt pass: it empties the remote reports once.
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    // Signal reports cycle from -20 to 9: station 299 is K299AB at 9.
    for (int i = 0; i < kLocalStations; ++i)
        m_decodes.append(decode(QStringLiteral("CQ K%1AB FN42").arg(i), -20 + i % 30));
    for (const QByteArray &datagram : std::as_const(m_decodes))
        m_app->reception().readUDP(datagram, m_peer);
    const double now = secondsSinceEpoch(m_clock.now());
    for (int i = 0; i < kRemoteReports; ++i) {
        // Report 2990 comes from K299AB, the last local station. The division by ten fits 3000
        // reports to 300 stations, so the two constants must change together.
        const QString receiver = i % 10 == 0 ? QStringLiteral("K%1AB").arg(i / 10) : QStringLiteral("W%1XY").arg(i);
        m_app->feed().readSpot(test::spotPayload(QJsonObject{{"sc", "DL1ABC"}, {"rc", receiver}, {"b", "20m"}, {"md", "FT8"},
                                    {"t_tx", now - i % 500}, {"rp", -12}, {"rl", "FN42"}}));
    }
    m_app->table().refresh();
}

QByteArray LoadedCore::decode(const QString &message, int snr) const
{
    return test::decodeDatagram({.timeMillis = test::millisOfDay(m_clock.now()), .snr = snr, .message = message});
}

LoadedCore &core()
{
    static LoadedCore loaded;
    return loaded;
}

} // namespace quorvel::bench
