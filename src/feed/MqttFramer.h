#pragma once

#include "radio/Expected.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace quorvel {

// One MQTT packet as received: the fixed-header byte (type in the high four bits, flags in the
// low four) and the bytes after the remaining length.
struct MqttPacket final {
    quint8 firstByte = 0;
    QByteArray body = {};

    quint8 type() const { return firstByte >> 4; }
    friend bool operator==(const MqttPacket &, const MqttPacket &) = default;
};

enum class MqttFramingError {
    MalformedLength, // a fourth length byte that announces a fifth, or more than 1 MiB
};

// Splits the byte stream of a connection into MQTT packets. WebSocket messages need not align
// with packets: half a packet waits in the buffer for the next message, and one message may
// carry several packets. The client owns one per connection and feeds it every message.
class MqttFramer final {
public:
    // Largest remaining length accepted; every four-byte length exceeds it.
    static constexpr quint32 kMaxRemainingLength = 0x100000;

    void append(QByteArrayView bytes);
    void clear();
    qsizetype buffered() const { return m_buffer.size() - m_start; }

    // The next complete packet, or none while more bytes are needed. After MalformedLength the
    // stream cannot be resynchronised; the connection is given up.
    Expected<std::optional<MqttPacket>, MqttFramingError> next();

private:
    QByteArray m_buffer;
    qsizetype m_start = 0; // bytes before this were handed out already
};

} // namespace quorvel
