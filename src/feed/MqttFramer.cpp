/*
 * Collects received bytes and cuts complete packets from them. append() adds at the end, while
 * next() reads from m_start and advances it only past a whole packet, so an incomplete one is
 * parsed again from its first byte on the next call.
 */
#include "MqttFramer.h"

namespace quorvel {

void MqttFramer::append(QByteArrayView bytes)
{
    // Handed-out bytes are dropped lazily, so a message of many packets is split in linear time.
    if (m_start > 0 && m_start == m_buffer.size()) {
        m_buffer.clear();
        m_start = 0;
    } else if (m_start > 4096 && m_start * 2 > m_buffer.size()) {
        // With 5000 of 9000 bytes handed out, the remaining 4000 move to the front.
        m_buffer.remove(0, m_start);
        m_start = 0;
    }
    m_buffer.append(bytes);
}

void MqttFramer::clear()
{
    m_buffer.clear();
    m_start = 0;
}

Expected<std::optional<MqttPacket>, MqttFramingError> MqttFramer::next()
{
    const qsizetype available = buffered();
    if (available < 2)
        return std::optional<MqttPacket>();
    const auto *bytes = reinterpret_cast<const quint8 *>(m_buffer.constData() + m_start);

    quint32 remaining = 0;
    int lengthBytes = 0;
    for (;;) {
        if (1 + lengthBytes >= available)
            return std::optional<MqttPacket>(); // the next length byte has not arrived yet
        const quint8 digit = bytes[1 + lengthBytes];
        // The bytes C8 01 give 72 + (1 << 7) = 200.
        remaining |= quint32(digit & 0x7F) << (7 * lengthBytes);
        ++lengthBytes;
        if (!(digit & 0x80))
            break;
        if (lengthBytes == 4)
            return MqttFramingError::MalformedLength;
    }
    // Checked before waiting for the body, so an oversized packet is refused from its header
    // alone.
    if (remaining > kMaxRemainingLength)
        return MqttFramingError::MalformedLength;

    const qsizetype packetSize = 1 + lengthBytes + qsizetype(remaining);
    if (available < packetSize)
        return std::optional<MqttPacket>();

    MqttPacket packet;
    packet.firstByte = bytes[0];
    // A deep copy, so the packet outlives later changes to the buffer.
    packet.body = QByteArray(reinterpret_cast<const char *>(bytes + 1 + lengthBytes), remaining);
    m_start += packetSize;
    return std::optional<MqttPacket>(std::move(packet));
}

} // namespace quorvel
