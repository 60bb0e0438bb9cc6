#include "MQTT.h"

#include "MqttCodec.h"
#include "web/WebTransport.h"

#include <QLoggingCategory>
#include <QWebSocket>

namespace quorvel {

Q_LOGGING_CATEGORY(lcFeed, "quorvel.feed")

namespace {

// A legal packet is at most 1 MiB and a few header bytes; a much larger message is not the
// feed and is refused by the socket before it is buffered.
constexpr quint64 kMaxMessageBytes = 2 * 1024 * 1024;
// How long a closed socket may take to finish its closing handshake before it is dropped.
constexpr std::chrono::seconds kCloseGrace(5);

} // namespace

MQTT::MQTT(WebTransport &transport, QString host, quint16 port, MQTTIntervals intervals, const Clock &clock,
           QObject *parent)
    : QObject(parent), m_transport(transport), m_host(std::move(host)), m_port(port), m_intervals(intervals),
      m_clock(clock), m_lastPacket(clock.monotonicNow()), m_connectedAt(m_lastPacket)
{
    // Precise, so that "more than 20 s without SUBACK" is decided at the first tick after 20 s
    // and not a few percent early. The tick never fires before its interval has passed since
    // it was started, after connectedAt was read; with a monotonic age finer than the timer's
    // milliseconds the first tick therefore always sees more than 20 s.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(m_intervals.watchdog);
    connect(&m_timer, &QTimer::timeout, this, [this] { watchdog(m_timerGeneration); });
    m_reconnect.setSingleShot(true);
    m_reconnect.setInterval(m_intervals.reconnect);
    connect(&m_reconnect, &QTimer::timeout, this, [this] { open(m_reconnectGeneration); });
}

MQTT::~MQTT()
{
    stop();
}

QUrl MQTT::endpoint(const QString &host, quint16 port)
{
    QUrl url;
    url.setScheme(QStringLiteral("wss"));
    url.setHost(host, QUrl::StrictMode);
    url.setPort(port);
    url.setPath(QStringLiteral("/mqtt"));
    // QUrl drops a host it cannot accept instead of failing.
    if (url.host().isEmpty())
        return {};
    return url;
}

void MQTT::start(const QString &call)
{
    stop();
    m_call = call;
    open(m_generation);
}

void MQTT::stop()
{
    ++m_generation;
    m_reconnect.stop();
    m_timer.stop();
    closeSocket(QWebSocketProtocol::CloseCodeNormal);
    m_buffer.clear();
    m_ready = false;
}

void MQTT::open(qint64 generation)
{
    if (generation != m_generation)
        return;
    m_ready = false;
    m_buffer.clear();
    m_connectedAt = m_lastPacket = m_clock.monotonicNow();
    report(FeedState::Connecting);
    if (generation != m_generation)
        return; // the state callback stopped the client

    closeSocket(QWebSocketProtocol::CloseCodeGoingAway);
    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    socket->setMaxAllowedIncomingMessageSize(kMaxMessageBytes);
    socket->setMaxAllowedIncomingFrameSize(kMaxMessageBytes);
    m_socket = socket;

    // CONNECT goes out once the upgrade is through, with a new client identifier per attempt.
    connect(socket, &QWebSocket::connected, this,
            [this, generation] { send(connectPacket(newClientIdentifier()), generation); });
    connect(socket, &QWebSocket::binaryMessageReceived, this,
            [this, generation](const QByteArray &message) { receive(message, generation); });
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, generation](const QString &message) { receive(message.toUtf8(), generation); });
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this, socket, generation](QAbstractSocket::SocketError) { fail(generation, socket->errorString()); });
    connect(socket, &QWebSocket::disconnected, this, [this, socket, generation] {
        fail(generation, QStringLiteral("connection closed or refused (close code %1)").arg(int(socket->closeCode())));
    });

    m_timerGeneration = generation;
    m_timer.start();
    qCInfo(lcFeed) << "connecting to" << endpoint().toDisplayString() << "for" << m_call;
    m_transport.openWebSocket(*socket, endpoint(), {QStringLiteral("mqtt")});
}

void MQTT::send(const QByteArray &packet, qint64 generation)
{
    if (generation != m_generation || !m_socket)
        return;
    // Still in the upgrade: there is nothing to keep alive yet, and the watchdog's no-SUBACK
    // rule ends an upgrade that hangs.
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    if (m_socket->sendBinaryMessage(packet) != packet.size())
        fail(generation, QStringLiteral("sending failed: ") + m_socket->errorString());
}

void MQTT::receive(QByteArrayView bytes, qint64 generation)
{
    if (generation != m_generation || !m_socket)
        return;
    m_lastPacket = m_clock.monotonicNow();
    m_buffer.append(bytes);
    while (generation == m_generation && m_socket) {
        auto next = m_buffer.next();
        if (!next) {
            fail(generation, QStringLiteral("malformed packet length"));
            return;
        }
        if (!next->has_value())
            return;
        handle(**next, generation);
    }
}

void MQTT::handle(const MqttPacket &packet, qint64 generation)
{
    switch (packet.type()) {
    case MqttType::kConnAck:
        if (!connAckAccepted(packet.body)) {
            const int code = packet.body.size() == 2 ? quint8(packet.body[1]) : -1;
            fail(generation, QStringLiteral("connection refused by the broker (return code %1)").arg(code));
            return;
        }
        send(subscribePacket(m_call), generation);
        return;
    case MqttType::kSubAck:
        if (!subAckAccepted(packet.body)) {
            fail(generation, QStringLiteral("subscription refused by the broker"));
            return;
        }
        m_ready = true;
        qCInfo(lcFeed) << "live for" << m_call;
        report(FeedState::Live);
        return;
    case MqttType::kPublish: {
        if (!m_ready)
            return; // only reports of a confirmed subscription count
        const std::optional<QByteArrayView> payload = publishPayload(packet.firstByte, packet.body);
        if (!payload)
            return;
        if (onSpot)
            onSpot(*payload);
        return;
    }
    default:
        return; // PINGRESP and anything else: only the arrival counts
    }
}

void MQTT::watchdog(qint64 generation)
{
    if (generation != m_generation)
        return;
    switch (watchdogStep(m_clock.monotonicNow(), m_lastPacket, m_connectedAt, m_ready, m_intervals)) {
    case WatchdogStep::Silent:
        fail(generation, QStringLiteral("no message from the broker for too long"));
        return;
    case WatchdogStep::NoSubscription:
        fail(generation, QStringLiteral("no subscription confirmed in time"));
        return;
    case WatchdogStep::Ping:
        send(pingRequestPacket(), generation);
        return;
    }
}

void MQTT::fail(qint64 generation, const QString &why)
{
    // Several failures of one connection (an error and then the disconnect) reconnect once.
    if (generation != m_generation || !m_socket)
        return;
    qCInfo(lcFeed) << "connection failed:" << why;
    closeSocket(QWebSocketProtocol::CloseCodeGoingAway);
    m_timer.stop();
    m_ready = false;
    report(FeedState::Reconnecting);
    if (generation != m_generation)
        return;
    m_reconnectGeneration = generation;
    m_reconnect.start();
}

void MQTT::closeSocket(QWebSocketProtocol::CloseCode code)
{
    QWebSocket *socket = std::exchange(m_socket, nullptr);
    if (!socket)
        return;
    socket->disconnect(this);
    if (socket->state() == QAbstractSocket::UnconnectedState) {
        socket->deleteLater();
        return;
    }
    // The socket lives on until the closing handshake is done, so the close frame reaches the
    // broker; it is a child of this client and goes with it at the latest.
    connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(kCloseGrace, socket, &QObject::deleteLater);
    socket->close(code);
}

void MQTT::report(FeedState state)
{
    if (onState)
        onState(state);
}

} // namespace quorvel
