#pragma once

#include "LiveAccess.h"
#include "LiveSnapshot.h"
#include "LiveViewServer.h"
#include "common/UIStrings.h"

#include <QObject>
#include <QString>

namespace quorvel {

class Preferences;

// The live view in a browser as a service: its settings (on or off, address, port, and the
// access token it makes when first needed), the server it starts and stops, the address to
// open, and the snapshots it publishes. The desktop switches it with the settings; quorvel-tool
// run starts it at an address of its command line without changing the switch. Main thread only.
class LiveView final : public QObject {
    Q_OBJECT
public:
    static const QString kEnabledKey; // boolean, off when absent
    static const QString kAddressKey; // text, "127.0.0.1" when absent
    static const QString kPortKey;    // integer, kDefaultPort when absent or out of range
    static const QString kTokenKey;   // text, made when a non-loopback address first needs it
    static constexpr quint16 kDefaultPort = 8238;

    explicit LiveView(Preferences &preferences, LiveViewServer::Limits limits = LiveViewServer::Limits(),
                      QObject *parent = nullptr);

    bool enabled() const;
    QString address() const;
    quint16 port() const;

    // The desktop's switch: stores the three settings and starts, restarts or stops the server.
    // An address that is not an address literal is refused (status() says so) and not stored.
    void configure(bool enabled, const QString &address, quint16 port);
    // Starts with the stored settings when the switch is on.
    void startFromSettings();
    // Starts at the endpoint (quorvel-tool run --web); false when it cannot listen there.
    bool start(const LiveAccess::Endpoint &endpoint);
    void stop();
    bool running() const { return m_server.isListening(); }

    // The address to open, with its token when one is needed; empty while stopped.
    QString url() const;
    // What the settings window says under the switch: the address, or why it is not running.
    const Bilingual &status() const { return m_status; }

    // A new snapshot for every open page; serialised once here.
    void publish(const LiveSnapshot &snapshot);
    const LiveViewServer &server() const { return m_server; }

signals:
    void changed(); // running, url or status changed

private:
    QString tokenFor(const QHostAddress &address);

    Preferences &m_preferences;
    LiveViewServer m_server;
    Bilingual m_status;
};

} // namespace quorvel
