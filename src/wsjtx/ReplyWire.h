#pragma once

#include "radio/ParseError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

namespace quorvel {

// The two datagrams the system sends to WSJT-X, both built from the datagram they answer so
// that id, schema and every decode field match what that instance sent.
//
// Heartbeat answer: header (type 0, the received id, negotiated schema 2 or 3), maximum schema
// u32 3, version "Quorvel", revision "0.10".
// Reply: header (type 4, the decode's id and schema), the decode's bytes from its time field
// through its low-confidence byte copied unchanged (time, snr, delta time, delta frequency,
// mode as sent, message, low confidence), then one modifier byte 0x00.
// Texts are written as a u32 byte count and UTF-8, never as the null marker.
namespace ReplyWire {

QByteArray u32(quint32 value);
QByteArray string(QStringView text);
QByteArray header(quint32 type, QStringView id, quint32 schema);

// Fails for anything that is not an answerable Heartbeat (wrong type, maximum schema below 2).
Parsed<QByteArray> heartbeat(QByteArrayView data);
// Fails for anything but a fresh, on-air Decode that carries its low-confidence byte.
Parsed<QByteArray> reply(QByteArrayView data);

} // namespace ReplyWire

} // namespace quorvel
