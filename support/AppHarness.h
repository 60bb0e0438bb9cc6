#pragma once

#include "app/App.h"
#include "common/Preferences.h"
#include "support/DatagramBuilder.h"
#include "support/FakeClock.h"
#include "support/LoopbackSocket.h"

#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

namespace quorvel::test {

// Peers for a core that must not reach any: the CTY.DAT download and the feed point at closed
// loopback ports, so both fail at once; the feed then waits an hour before it tries again, so
// it never empties remote reports a test or benchmark files by hand.
AppEnvironment offlineEnvironment(const QString &dataDirectory, AppEnvironment environment = {});

// A reception report as the feed delivers it: the JSON payload of a PUBLISH.
QByteArray spotPayload(const QJsonObject &report);

// An application core on a temporary preferences file and data folder, with a clock the test
// moves. The CTY.DAT download points at a closed loopback port, so it fails at once; the
// shipped entity list and CTY.DAT are used.
class AppHarness {
public:
    // launched: the core's launch has run, as the windows run it when they are built.
    explicit AppHarness(AppEnvironment environment = {}, bool launched = true);

    // A fresh core on the same preferences, as after a restart of the program.
    void restart(AppEnvironment environment = {}, bool launched = true);

    App &app() { return *m_app; }
    Preferences &preferences() { return *m_preferences; }
    FakeClock &clock() { return m_clock; }
    const QString &directory() const { return m_dirPath; }

    // Starts with the call on the given UDP port, or for 0 on a free one the system picks; the
    // receive mode is local.
    bool startAs(const QString &call, quint16 port = 0, SettingsControls controls = {});
    // The port the latest successful start listens on.
    quint16 port() const { return m_port; }

    // A Decode datagram stamped at the clock's current time of day (minus ageSeconds).
    QByteArray decode(const QString &message, int snr = -10, int ageSeconds = 0, const QString &id = "WSJT-X") const;
    // The Reply that calls the station of that decode, written from the same fields.
    QByteArray reply(const QString &message, int snr = -10, int ageSeconds = 0, const QString &id = "WSJT-X") const;

    // Whether the program has nothing on its way to the WSJT-X instance on that socket: a
    // Heartbeat from it is answered from the listening socket, which sends everything the
    // instance gets, and datagrams between two loopback sockets keep their order, so the answer
    // arriving first shows that nothing was sent before it. False as well without an answer.
    bool sentNothingTo(LoopbackSocket &instance, const QString &id = QStringLiteral("WSJT-X"));

private:
    AppEnvironment prepared(AppEnvironment environment);

    QTemporaryDir m_dir;
    QString m_dirPath;
    FakeClock m_clock;
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<App> m_app;
    quint16 m_port = 0;
    bool m_withoutBroker = true;
};

} // namespace quorvel::test
