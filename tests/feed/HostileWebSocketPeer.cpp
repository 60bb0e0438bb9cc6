/*
 * Runs a TLS server on localhost, does the WebSocket upgrade on plain bytes and lets a test write
 * whatever frames it likes. Accepted sockets get an entry in m_connections, and their handlers
 * find it by index, so entries are appended and never removed. Incoming bytes collect in the
 * entry's pending buffer, first as the HTTP request and then as frames; whole binary messages go
 * on to handleMessage, which answers three MQTT packet types. sendRaw and the flood timer bypass
 * all this and write straight to the latest connection.
 */
#include "HostileWebSocketPeer.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <stdexcept>

namespace quorvel::test {

namespace {

// RFC 6455: the accept value is the key with a fixed GUID, hashed with SHA-1, in Base64.
QByteArray acceptValue(const QByteArray &key)
{
    return QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1).toBase64();
}

} // namespace

HostileWebSocketPeer::HostileWebSocketPeer(const TestCertificates &certificates)
{
    m_server.setSslConfiguration(certificates.serverConfiguration());
    // Port 0 lets the system pick a free port, which port() then reports.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("the hostile peer cannot listen");
    connect(&m_server, &QSslServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection())
            serve(static_cast<QSslSocket *>(socket));
    });
    connect(&m_flood, &QTimer::timeout, this, [this] {
        // Checked on every tick because last() moves on to a newer connection when the client
        // reconnects; the QPointer is null once the socket is deleted.
        if (m_connections.isEmpty() || m_connections.last().ended || !m_connections.last().socket) {
            m_flood.stop();
            return;
        }
        m_connections.last().socket->write(m_floodBytes);
    });
}

QByteArray HostileWebSocketPeer::frameHeader(quint8 opcode, quint64 length, bool fin)
{
    QByteArray header(1, char((fin ? 0x80 : 0x00) | (opcode & 0x0F)));
    // Length 300 becomes 126, 0x01, 0x2C. Length 65536 takes the long form: 127, then eight bytes
    // with the highest first.
    if (length < 126) {
        header += char(length);
    } else if (length <= 0xFFFF) {
        header += char(126);
        header += char(length >> 8);
        header += char(length & 0xFF);
    } else {
        header += char(127);
        for (int shift = 56; shift >= 0; shift -= 8)
            header += char((length >> shift) & 0xFF);
    }
    return header;
}

QByteArray HostileWebSocketPeer::frame(quint8 opcode, const QByteArray &payload, bool fin)
{
    return frameHeader(opcode, quint64(payload.size()), fin) + payload;
}

void HostileWebSocketPeer::sendRaw(const QByteArray &bytes)
{
    if (!m_connections.isEmpty() && m_connections.last().socket)
        m_connections.last().socket->write(bytes);
}

void HostileWebSocketPeer::flood(const QByteArray &bytes, std::chrono::milliseconds interval)
{
    m_floodBytes = bytes;
    m_flood.start(interval);
}

void HostileWebSocketPeer::serve(QSslSocket *socket)
{
    socket->setParent(this);
    const qsizetype index = m_connections.size();
    Connection connection;
    connection.socket = socket;
    m_connections.append(connection);
    // The handlers capture the index, since a later append can move the list's elements and leave
    // a reference dangling.
    connect(socket, &QSslSocket::readyRead, this, [this, index] { read(index); });
    connect(socket, &QSslSocket::disconnected, this, [this, index] { m_connections[index].ended = true; });
}

void HostileWebSocketPeer::read(qsizetype index)
{
    Connection &connection = m_connections[index];
    connection.pending += connection.socket->readAll();
    if (!connection.upgraded) {
        const qsizetype end = connection.pending.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        QByteArray key;
        for (const QByteArray &line : connection.pending.left(end).split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == "sec-websocket-key")
                key = line.mid(colon + 1).trimmed();
        }
        // Bytes behind the blank line stay in pending, in case the first frame came along with the
        // request; the loop below parses them.
        connection.pending.remove(0, end + 4);
        connection.socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                 "Sec-WebSocket-Accept: " + acceptValue(key) + "\r\nSec-WebSocket-Protocol: mqtt\r\n\r\n");
        connection.upgraded = true;
    }
    // Client frames are masked and, from our client, never fragmented.
    for (;;) {
        const QByteArray &bytes = connection.pending;
        if (bytes.size() < 2)
            return;
        const quint8 opcode = quint8(bytes[0]) & 0x0F;
        quint64 length = quint8(bytes[1]) & 0x7F;
        qsizetype offset = 2;
        if (length == 126) {
            if (bytes.size() < 4)
                return;
            length = qFromBigEndian<quint16>(bytes.constData() + 2);
            offset = 4;
        } else if (length == 127) {
            if (bytes.size() < 10)
                return;
            length = qFromBigEndian<quint64>(bytes.constData() + 2);
            offset = 10;
        }
        // Nothing is consumed until header, 4 mask bytes and payload are all there, so a partial
        // frame is parsed again from its first byte on the next read.
        if (quint64(bytes.size()) < offset + 4 + length)
            return;
        const QByteArray mask = bytes.mid(offset, 4);
        QByteArray payload = bytes.mid(offset + 4, qsizetype(length));
        for (qsizetype i = 0; i < payload.size(); ++i)
            payload[i] = char(payload[i] ^ mask[i % 4]);
        connection.pending.remove(0, offset + 4 + qsizetype(length));
        // 1005 is the RFC 6455 code for a close frame that carries no status. Opcodes other than
        // close and binary are consumed and ignored.
        if (opcode == 0x8)
            connection.closeCode = payload.size() >= 2 ? qFromBigEndian<quint16>(payload.constData()) : 1005;
        else if (opcode == 0x2)
            handleMessage(index, payload);
    }
}

void HostileWebSocketPeer::handleMessage(qsizetype index, const QByteArray &message)
{
    Connection &connection = m_connections[index];
    connection.received.append(message);
    const quint8 type = message.isEmpty() ? 0 : quint8(message[0]);
    // CONNECT gets an accepting CONNACK, SUBSCRIBE a SUBACK for packet identifier 1 whatever
    // identifier was sent, and PINGREQ a PINGRESP. Other types are only recorded.
    if (type == 0x10)
        connection.socket->write(frame(0x2, QByteArray::fromHex("20020000")));
    else if (type == 0x82)
        connection.socket->write(frame(0x2, QByteArray::fromHex("9003000100")));
    else if (type == 0xc0)
        connection.socket->write(frame(0x2, QByteArray::fromHex("d000")));
}

} // namespace quorvel::test
