#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace quorvel {

// The few MQTT 3.1.1 packets the live-feed client speaks, as bytes (all numbers big-endian):
//
//   CONNECT    10 len | 00 04 "MQTT" | 04 (level 3.1.1) | 02 (clean session) | 00 2D (keep-alive 45 s)
//              | client identifier as MQTT string
//   SUBSCRIBE  82 len | 00 01 (packet id 1) | topic filter as MQTT string | 00 (QoS 0)
//   PINGREQ    C0 00
//
// "len" is the remaining length: seven bits per byte, least significant group first, bit 80 on
// every byte but the last. The client never publishes and never acknowledges.

// UTF-8 bytes after their count as an unsigned 16-bit number. Only callsigns and fixed words
// are encoded, far below the 65535-byte limit.
QByteArray mqttString(QStringView text);

// The fixed-header byte, the remaining length of body, then body.
QByteArray mqttPacket(quint8 firstByte, QByteArrayView body);

// "qrvl_" and the first 12 characters of a fresh random UUID in upper case (8 hex digits, a
// hyphen, 3 hex digits): 17 characters, new for every connection attempt.
QString newClientIdentifier();

QByteArray connectPacket(QStringView clientIdentifier);
// The reports in which call is the transmitting station, on any band and mode.
QString topicFilter(QStringView call);
QByteArray subscribePacket(QStringView call);
QByteArray pingRequestPacket();

// What a received packet means to the client (body = the bytes after the fixed header).
namespace MqttType {
constexpr quint8 kConnAck = 2;
constexpr quint8 kPublish = 3;
constexpr quint8 kSubAck = 9;
} // namespace MqttType

// A CONNACK is accepted when it has exactly two bytes and return code 0.
bool connAckAccepted(QByteArrayView body);
// A SUBACK is accepted when it has a packet identifier and at least one return code, and every
// return code is below 80 (80 is "failure").
bool subAckAccepted(QByteArrayView body);
// The application payload of a PUBLISH: after the topic and, with QoS 1 or 2 (flag bits 06),
// the packet identifier. None when the body is too short to hold them.
std::optional<QByteArrayView> publishPayload(quint8 firstByte, QByteArrayView body);

} // namespace quorvel
