/*
 * Keeps the received datagram and derives the Reply and the client id from it on each request,
 * without caching either. Both depend on m_bytes, so a setter that replaces the bytes must first
 * save whatever is still derived from them.
 */
#include "Decode.h"

#include "ReplyWire.h"
#include "radio/TextRules.h"

namespace quorvel {

Decode Decode::fromDatagram(Timestamp time, int snr, QString mode, QString text, const QByteArray &datagram,
                            qsizetype idOffset, qsizetype idLength)
{
    Decode decode(time, snr, std::move(mode), std::move(text));
    decode.m_bytes = datagram;
    decode.m_holds = Bytes::Datagram;
    decode.m_idFromDatagram = true;
    decode.m_idOffset = idOffset;
    decode.m_idLength = idLength;
    return decode;
}

std::optional<QByteArray> Decode::replyPacket() const
{
    switch (m_holds) {
    case Bytes::None:
        return std::nullopt;
    case Bytes::Reply:
        return m_bytes;
    case Bytes::Datagram:
        break;
    }
    auto reply = ReplyWire::reply(m_bytes);
    return reply ? std::optional(std::move(*reply)) : std::nullopt;
}

void Decode::setReplyPacket(std::optional<QByteArray> packet)
{
    if (m_idFromDatagram) { // the id still needs the datagram that is about to go
        // Must run while the flag is still set; afterwards clientID() would return the old
        // m_clientID instead of decoding the datagram.
        m_clientID = clientID();
        m_idFromDatagram = false;
    }
    m_holds = packet ? Bytes::Reply : Bytes::None;
    m_bytes = packet ? std::move(*packet) : QByteArray();
}

QString Decode::clientID() const
{
    if (!m_idFromDatagram)
        return m_clientID;
    return decodeUtf8(QByteArrayView(m_bytes).sliced(m_idOffset, m_idLength));
}

void Decode::setClientID(QString id)
{
    // Changes the id alone: a Reply built from the datagram still carries the id received in it.
    m_clientID = std::move(id);
    m_idFromDatagram = false;
}

} // namespace quorvel
