#pragma once

#include "support/TestCertificates.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>

#include <chrono>
#include <optional>

namespace quorvel::test {

// A WebSocket peer over TLS on 127.0.0.1 that performs the upgrade by hand and then writes
// whatever frames the test builds, including ones no WebSocket library would send: lengths of
// gigabytes, messages that never end. It answers CONNECT, SUBSCRIBE and PINGREQ like a broker
// so that a client goes live first, and it never answers a close frame.
class HostileWebSocketPeer final : public QObject {
    Q_OBJECT
public:
    struct Connection {
        QPointer<QSslSocket> socket;
        bool upgraded = false;
        QList<QByteArray> received;   // binary messages from the client, unmasked
        std::optional<int> closeCode; // from the client's close frame
        bool ended = false;           // the client closed the TCP connection
        QByteArray pending;           // bytes not yet read as a whole frame
    };

    explicit HostileWebSocketPeer(const TestCertificates &certificates);

    quint16 port() const { return m_server.serverPort(); }
    QString host() const { return QStringLiteral("127.0.0.1"); }
    const QList<Connection> &connections() const { return m_connections; }

    // An unmasked server frame; fin false leaves the message open for continuation frames.
    static QByteArray frame(quint8 opcode, const QByteArray &payload, bool fin = true);
    // A frame header that announces length payload bytes, with none of them.
    static QByteArray frameHeader(quint8 opcode, quint64 length, bool fin = true);

    // Writes bytes as they are to the latest connection.
    void sendRaw(const QByteArray &bytes);
    // Writes bytes to the latest connection again and again, every interval, until that
    // connection ends or stopFlood() is called.
    void flood(const QByteArray &bytes, std::chrono::milliseconds interval);
    void stopFlood() { m_flood.stop(); }

private:
    void serve(QSslSocket *socket);
    void read(qsizetype index);
    void handleMessage(qsizetype index, const QByteArray &message);

    QSslServer m_server;
    QList<Connection> m_connections;
    QTimer m_flood;
    QByteArray m_floodBytes;
};

} // namespace quorvel::test
