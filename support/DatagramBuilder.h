#pragma once

#include "radio/Time.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace quorvel::test {

// Writes WSJT-X datagrams field by field, the way WSJT-X serialises them (QDataStream,
// big-endian), so tests state what a datagram holds instead of spelling out hexadecimal.
class DatagramBuilder final {
public:
    // Starts with the header: magic, schema, type and id (nullopt writes the null text).
    DatagramBuilder(quint32 type, std::optional<QString> id = QStringLiteral("WSJT-X"), quint32 schema = 2);
    // A datagram without the header, for writing malformed starts.
    static DatagramBuilder raw() { return DatagramBuilder(); }

    DatagramBuilder &u8(quint8 value);
    DatagramBuilder &u32(quint32 value);
    DatagramBuilder &i32(qint32 value) { return u32(quint32(value)); }
    DatagramBuilder &u64(quint64 value);
    DatagramBuilder &f64(double value);
    DatagramBuilder &boolean(bool value) { return u8(value ? 1 : 0); }
    // A UTF-8 text with its count; nullopt is the null text (count 0xFFFFFFFF).
    DatagramBuilder &text(const std::optional<QString> &value);
    DatagramBuilder &bytes(const QByteArray &value);

    QByteArray build() const { return m_bytes; }
    operator QByteArray() const { return m_bytes; }

private:
    DatagramBuilder() = default;
    QByteArray m_bytes;
};

// The fields of a Decode message as WSJT-X 2.6 writes them.
struct DecodeFields {
    bool isNew = true;
    quint32 timeMillis = 12 * 3600 * 1000; // ms since midnight UTC
    qint32 snr = -10;
    double deltaTime = 0.1;
    quint32 deltaFrequency = 1200;
    std::optional<QString> mode = QStringLiteral("~");
    std::optional<QString> message = QStringLiteral("CQ K1ABC FN42");
    std::optional<bool> lowConfidence = false; // nullopt: the datagram ends after the message
    std::optional<bool> offAir = false;        // nullopt: the datagram ends before this byte
};

QByteArray decodeDatagram(const DecodeFields &fields, const QString &id = QStringLiteral("WSJT-X"), quint32 schema = 2);
// The Reply that asks WSJT-X to call the station of that decode, as WSJT-X expects it: the header,
// the decode's fields from its time to its low-confidence flag, and no keyboard modifiers.
QByteArray replyDatagram(const DecodeFields &fields, const QString &id = QStringLiteral("WSJT-X"), quint32 schema = 2);
// The milliseconds since midnight UTC of a moment, as a Decode carries its time.
quint32 millisOfDay(Timestamp time);
// A Status message that stops after the mode text (JTDX and WSJT-X send many more fields).
QByteArray statusDatagram(quint64 dialFrequency, const QString &mode, const QString &id = QStringLiteral("WSJT-X"),
                          quint32 schema = 2);
// A Heartbeat; maximumSchema nullopt leaves out everything after the header.
QByteArray heartbeatDatagram(const QString &id = QStringLiteral("WSJT-X"), quint32 schema = 2,
                             std::optional<quint32> maximumSchema = 3);

} // namespace quorvel::test
