#pragma once

#include "support/TestCertificates.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <optional>

namespace quorvel::test {

// A broker whose every answer the test decides: a TLS WebSocket server on 127.0.0.1 that
// records what the client sends and answers CONNECT, SUBSCRIBE and PINGREQ as configured (or
// not at all). For the protocol rules a real broker cannot be made to break.
class ScriptedBroker final : public QObject {
    Q_OBJECT
public:
    struct Connection {
        QPointer<QWebSocket> socket;
        QString path;
        QString subprotocol;
        QList<QByteArray> received; // binary messages, as sent
        std::optional<int> closeCode; // the client's close code once it has gone
    };

    explicit ScriptedBroker(const TestCertificates &certificates);
    ~ScriptedBroker() override;

    // Answers: std::nullopt means no answer at all.
    std::optional<QByteArray> connAck = QByteArray::fromHex("20020000");
    std::optional<QByteArray> subAck = QByteArray::fromHex("9003000100");
    std::optional<QByteArray> pingResp = QByteArray::fromHex("d000");

    quint16 port() const { return m_server.serverPort(); }
    QString host() const { return QStringLiteral("127.0.0.1"); }
    const QList<Connection> &connections() const { return m_connections; }
    // Binary messages received on the latest connection whose first byte is firstByte.
    qsizetype receivedOfType(quint8 firstByte) const;
    // Sends bytes to the client of the latest connection.
    void send(const QByteArray &bytes);
    void sendText(const QString &text);
    // Drops the latest connection without a closing handshake.
    void abortLatest();

private:
    void accept();

    QWebSocketServer m_server;
    QList<Connection> m_connections;
};

} // namespace quorvel::test
