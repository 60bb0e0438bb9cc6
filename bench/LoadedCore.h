#pragma once

#include "app/App.h"
#include "common/Preferences.h"
#include "support/FakeClock.h"

#include <QList>
#include <QTemporaryDir>

#include <functional>

#include <memory>

namespace quorvel::bench {

constexpr int kLocalStations = 300;
constexpr int kRemoteReports = 3000;

// A started core on 20 m with kLocalStations stations decoded in the last period and
// kRemoteReports reception reports of the operator, a tenth of them from those stations.
class LoadedCore {
public:
    // peers: changes to the offline environment, for a benchmark that serves a peer itself.
    explicit LoadedCore(const std::function<void(AppEnvironment &)> &peers = {});

    App &app() { return *m_app; }
    Preferences &preferences() { return m_preferences; }
    const QList<QByteArray> &decodes() const { return m_decodes; }
    const UDPPeer &peer() const { return m_peer; }
    quint16 udpPort() const { return m_udpPort; } // where the core listens for WSJT-X
    Timestamp now() const { return m_clock.now(); }
    void advance(Milliseconds by) { m_clock.advance(by); }

private:
    QByteArray decode(const QString &message, int snr) const;

    QTemporaryDir m_dir;
    test::FakeClock m_clock;
    Preferences m_preferences;
    std::unique_ptr<App> m_app;
    QList<QByteArray> m_decodes;
    UDPPeer m_peer = UDPPeer::fromHostOrder(0x7F000001, 50000);
    quint16 m_udpPort = 0;
};

// The one loaded core of a benchmark program.
LoadedCore &core();

} // namespace quorvel::bench
