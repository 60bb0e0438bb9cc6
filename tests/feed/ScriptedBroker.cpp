/*
 * Accepts clients over TLS, logs their binary messages and replies with a preset answer chosen by
 * a message's first byte. Connections stay in m_connections after their socket has gone, so a test
 * can still read what was received and how the client closed. Sending, aborting and counting work
 * on the last entry, and do nothing or give zero when there is none.
 */
#include "ScriptedBroker.h"


#include <stdexcept>

namespace quorvel::test {

ScriptedBroker::ScriptedBroker(const TestCertificates &certificates)
    : m_server(QStringLiteral("scripted broker"), QWebSocketServer::SecureMode)
{
    m_server.setSslConfiguration(certificates.serverConfiguration());
    m_server.setSupportedSubprotocols({QStringLiteral("mqtt")});
    connect(&m_server, &QWebSocketServer::newConnection, this, &ScriptedBroker::accept);
    // Port 0 lets the system choose a free port, which port() then reports.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("the scripted broker cannot listen");
}

ScriptedBroker::~ScriptedBroker()
{
    // The sockets outlive the list their handlers write to.
    for (const Connection &connection : m_connections)
        if (connection.socket)
            connection.socket->disconnect(this);
}

void ScriptedBroker::accept()
{
    while (QWebSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        // The handlers keep the index, not a reference: a later append may move the entries, but
        // nothing removes them, so the index stays right.
        const qsizetype index = m_connections.size();
        m_connections.append({socket, socket->requestUrl().path(), socket->subprotocol(), {}, {}});
        connect(socket, &QWebSocket::binaryMessageReceived, this, [this, socket, index](const QByteArray &message) {
            m_connections[index].received.append(message);
            const quint8 type = message.isEmpty() ? 0 : quint8(message[0]);
            // The answers are looked up when a message arrives, so a test can change them during a
            // connection.
            std::optional<QByteArray> answer;
            if (type == 0x10)
                answer = connAck;
            else if (type == 0x82)
                answer = subAck;
            else if (type == 0xc0)
                answer = pingResp;
            if (answer)
                socket->sendBinaryMessage(*answer);
        });
        connect(socket, &QWebSocket::disconnected, this, [this, socket, index] {
            // The code is saved before the socket is deleted; afterwards the entry's QPointer is
            // null, which the sending methods check for.
            m_connections[index].closeCode = int(socket->closeCode());
            socket->deleteLater();
        });
    }
}

qsizetype ScriptedBroker::receivedOfType(quint8 firstByte) const
{
    if (m_connections.isEmpty())
        return 0;
    qsizetype count = 0;
    for (const QByteArray &message : m_connections.last().received)
        count += !message.isEmpty() && quint8(message[0]) == firstByte;
    return count;
}

void ScriptedBroker::send(const QByteArray &bytes)
{
    if (!m_connections.isEmpty() && m_connections.last().socket)
        m_connections.last().socket->sendBinaryMessage(bytes);
}

void ScriptedBroker::sendText(const QString &text)
{
    if (!m_connections.isEmpty() && m_connections.last().socket)
        m_connections.last().socket->sendTextMessage(text);
}

void ScriptedBroker::abortLatest()
{
    if (!m_connections.isEmpty() && m_connections.last().socket)
        m_connections.last().socket->abort();
}

} // namespace quorvel::test
