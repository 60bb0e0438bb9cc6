/*
 * Appends each field to one byte buffer, highest byte first, and gives the builder back so that
 * calls chain. The datagram functions each fill a builder for one message type. The bytes carry no
 * field names, so the order of the calls is the layout on the wire.
 */
#include "DatagramBuilder.h"

#include <bit>

namespace quorvel::test {

DatagramBuilder::DatagramBuilder(quint32 type, std::optional<QString> id, quint32 schema)
{
    u32(0xADBCCBDA).u32(schema).u32(type).text(id);
}

DatagramBuilder &DatagramBuilder::u8(quint8 value)
{
    m_bytes.append(char(value));
    return *this;
}

DatagramBuilder &DatagramBuilder::u32(quint32 value)
{
    // The top byte goes first: 1200 (0x000004B0) is written as 00 00 04 B0.
    for (int shift = 24; shift >= 0; shift -= 8)
        m_bytes.append(char(value >> shift));
    return *this;
}

DatagramBuilder &DatagramBuilder::u64(quint64 value)
{
    for (int shift = 56; shift >= 0; shift -= 8)
        m_bytes.append(char(value >> shift));
    return *this;
}

DatagramBuilder &DatagramBuilder::f64(double value)
{
    return u64(std::bit_cast<quint64>(value));
}

DatagramBuilder &DatagramBuilder::text(const std::optional<QString> &value)
{
    if (!value)
        return u32(0xFFFFFFFF);
    // The count is in UTF-8 bytes, not characters: "é" counts 2. An empty or null QString writes
    // count 0; only nullopt gives the null text.
    const QByteArray utf8 = value->toUtf8();
    u32(quint32(utf8.size()));
    m_bytes.append(utf8);
    return *this;
}

DatagramBuilder &DatagramBuilder::bytes(const QByteArray &value)
{
    m_bytes.append(value);
    return *this;
}

QByteArray decodeDatagram(const DecodeFields &f, const QString &id, quint32 schema)
{
    DatagramBuilder b(2, id, schema);
    b.boolean(f.isNew).u32(f.timeMillis).i32(f.snr).f64(f.deltaTime).u32(f.deltaFrequency).text(f.mode).text(f.message);
    // offAir is written only behind lowConfidence; without that byte before it, a reader would
    // take it for the low-confidence flag.
    if (f.lowConfidence) {
        b.boolean(*f.lowConfidence);
        if (f.offAir)
            b.boolean(*f.offAir);
    }
    return b;
}

QByteArray replyDatagram(const DecodeFields &f, const QString &id, quint32 schema)
{
    DatagramBuilder b(4, id, schema);
    b.u32(f.timeMillis).i32(f.snr).f64(f.deltaTime).u32(f.deltaFrequency).text(f.mode).text(f.message);
    b.boolean(f.lowConfidence.value_or(false));
    return b.u8(0); // no keyboard modifiers
}

quint32 millisOfDay(Timestamp time)
{
    constexpr qint64 day = 86'400'000;
    // The remainder of a time before 1970 is negative, so a day is added and the remainder taken
    // again: -1 gives 86,399,999.
    return quint32(((millisSinceEpoch(time) % day) + day) % day);
}

QByteArray statusDatagram(quint64 dialFrequency, const QString &mode, const QString &id, quint32 schema)
{
    return DatagramBuilder(1, id, schema).u64(dialFrequency).text(mode);
}

QByteArray heartbeatDatagram(const QString &id, quint32 schema, std::optional<quint32> maximumSchema)
{
    DatagramBuilder b(0, id, schema);
    if (maximumSchema)
        b.u32(*maximumSchema).text(QStringLiteral("2.6.1")).text(QString());
    return b;
}

} // namespace quorvel::test
