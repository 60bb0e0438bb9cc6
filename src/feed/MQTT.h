#pragma once

#include "FeedState.h"
#include "MqttFramer.h"
#include "MqttWatchdog.h"
#include "common/Clock.h"

#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QWebSocketProtocol>

#include <chrono>
#include <functional>
#include <optional>

class QWebSocket;

namespace quorvel {

class WebTransport;

// The PSK Reporter live feed: a minimal MQTT 3.1.1 client over a secure WebSocket that
// subscribes to the reception reports of the operator's call, keeps the connection alive and
// reconnects after any failure. The application owns one, starts it with the own call and
// hears from it through onSpot and onState; it owns its socket and timers. Main thread only.
class MQTT final : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 kPort = 1886;
    static QString defaultHost() { return QStringLiteral("mqtt.pskreporter.info"); }

    // host is a setting (a private broker may be used); port is fixed at 1886 in the program.
    explicit MQTT(WebTransport &transport, QString host = defaultHost(), quint16 port = kPort,
                  MQTTIntervals intervals = MQTTIntervals(), const Clock &clock = SystemClock::instance(),
                  QObject *parent = nullptr);
    ~MQTT() override;

    // Once per PUBLISH received while live, with its payload (read it with readSpotPayload);
    // the bytes are valid only during the call.
    std::function<void(QByteArrayView payload)> onSpot;
    // Every state change. stop() makes no call: the caller shows its own state.
    std::function<void(FeedState state)> onState;

    // Stops any running connection and connects for call (trimmed, upper case).
    void start(const QString &call);
    // Closes the connection (close code 1000); nothing of it acts afterwards.
    void stop();

    bool isLive() const { return m_ready; }
    QUrl endpoint() const { return endpoint(m_host, m_port); }
    // wss://host:port/mqtt; invalid for a host that is no host name or address.
    static QUrl endpoint(const QString &host, quint16 port);

private:
    void open(qint64 generation);
    void send(const QByteArray &packet, qint64 generation);
    void receive(QByteArrayView bytes, qint64 generation);
    void handle(const MqttPacket &packet, qint64 generation);
    void watchdog(qint64 generation);
    void fail(qint64 generation, const QString &why);
    void closeSocket(QWebSocketProtocol::CloseCode code);
    void report(FeedState state);

    WebTransport &m_transport;
    const QString m_host;
    const quint16 m_port;
    const MQTTIntervals m_intervals;
    const Clock &m_clock;

    QWebSocket *m_socket = nullptr; // a child of this; handed to deleteLater when closed
    QTimer m_timer;                 // watchdog, repeating
    QTimer m_reconnect;             // one shot
    qint64 m_timerGeneration = 0;
    qint64 m_reconnectGeneration = 0;
    qint64 m_generation = 0; // every stop() increments it; work of an older generation is ignored
    QString m_call;
    MqttFramer m_buffer;
    MonotonicTime m_lastPacket;  // when the last WebSocket message arrived (or the attempt began)
    MonotonicTime m_connectedAt; // when the current attempt began
    bool m_ready = false;
};

} // namespace quorvel
