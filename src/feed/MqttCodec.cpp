/*
 * Encodes the packets the feed client sends and checks the bodies of those it receives. Outgoing
 * packets are built as a body first, then wrapped by mqttPacket(), which needs the final size for
 * its length field. The receiving functions expect a body already cut out by the framer and test
 * its size before reading.
 */
#include "MqttCodec.h"

#include <QUuid>

namespace quorvel {

namespace {

void appendUint16(QByteArray &bytes, quint16 value)
{
    bytes.append(char(value >> 8));
    bytes.append(char(value & 0xFF));
}

// The caller must ensure that at + 1 is inside bytes. The quint8 casts keep a byte of 0x80 or more
// from being sign-extended.
quint16 readUint16(QByteArrayView bytes, qsizetype at)
{
    return quint16(quint8(bytes[at]) << 8 | quint8(bytes[at + 1]));
}

constexpr quint8 kConnectHeader = 0x10;
constexpr quint8 kSubscribeHeader = 0x82; // type 8 with the flag bits 0010 that 3.1.1 requires
// The default watchdog tick of 20 s pings well within this span.
constexpr quint16 kKeepAliveSeconds = 45;
constexpr quint16 kSubscriptionPacketId = 1;

} // namespace

QByteArray mqttString(QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray bytes;
    bytes.reserve(2 + utf8.size());
    appendUint16(bytes, quint16(utf8.size()));
    bytes.append(utf8);
    return bytes;
}

QByteArray mqttPacket(quint8 firstByte, QByteArrayView body)
{
    QByteArray packet;
    packet.reserve(5 + body.size());
    packet.append(char(firstByte));
    quint64 remaining = quint64(body.size());
    // A body of 200 bytes gives C8 01: the low seven bits 48 with the continuation bit, then 1. An
    // empty body still writes one zero byte.
    do {
        quint8 digit = remaining & 0x7F;
        remaining >>= 7;
        if (remaining > 0)
            digit |= 0x80;
        packet.append(char(digit));
    } while (remaining > 0);
    packet.append(body);
    return packet;
}

QString newClientIdentifier()
{
    return QStringLiteral("qrvl_") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().left(12);
}

QByteArray connectPacket(QStringView clientIdentifier)
{
    QByteArray body = mqttString(u"MQTT");
    body.append(char(0x04));
    body.append(char(0x02));
    appendUint16(body, kKeepAliveSeconds);
    body.append(mqttString(clientIdentifier));
    return mqttPacket(kConnectHeader, body);
}

QString topicFilter(QStringView call)
{
    return QStringLiteral("pskr/filter/v2/+/+/%1/#").arg(call);
}

QByteArray subscribePacket(QStringView call)
{
    QByteArray body;
    appendUint16(body, kSubscriptionPacketId);
    body.append(mqttString(topicFilter(call)));
    body.append(char(0x00));
    return mqttPacket(kSubscribeHeader, body);
}

QByteArray pingRequestPacket()
{
    // The explicit size keeps the zero byte, which would otherwise end the string.
    return QByteArray("\xC0\x00", 2);
}

bool connAckAccepted(QByteArrayView body)
{
    return body.size() == 2 && body[1] == 0;
}

bool subAckAccepted(QByteArrayView body)
{
    if (body.size() < 3)
        return false;
    // Return codes start after the two-byte packet identifier, which is not compared.
    for (qsizetype i = 2; i < body.size(); ++i)
        if (quint8(body[i]) >= 0x80)
            return false;
    return true;
}

std::optional<QByteArrayView> publishPayload(quint8 firstByte, QByteArrayView body)
{
    if (body.size() < 2)
        return std::nullopt;
    // A 10-byte topic ends at offset 12, or 14 with a packet identifier; a body of exactly that
    // size yields an empty payload.
    qsizetype offset = 2 + readUint16(body, 0);
    if (firstByte & 0x06)
        offset += 2;
    if (body.size() < offset)
        return std::nullopt;
    // This is a view into body, valid only as long as those bytes.
    return body.sliced(offset);
}

} // namespace quorvel
