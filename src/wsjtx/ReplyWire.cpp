/*
 * Builds answers by parsing the incoming datagram with WireHeader and Reader, then writing into a
 * buffer whose size is summed beforehand. The id, and for a Reply the decode's fields, are copied
 * as raw bytes, so text that is not valid UTF-8 comes back unchanged. Each size sum must match the
 * writes chained after it, because Writer does not check bounds as it goes.
 */
#include "ReplyWire.h"

#include "Reader.h"
#include "WireHeader.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace quorvel::ReplyWire {

namespace {

constexpr quint32 kHeartbeatType = 0;
constexpr quint32 kDecodeType = 2;
constexpr quint32 kReplyType = 4;
constexpr quint32 kHighestSchema = 3;

// Writes into a datagram allocated once at its final size.
class Writer final {
public:
    // The initialiser of m_out needs the finished buffer, so m_bytes must stay declared before
    // m_out. The buffer starts uninitialised, so every byte has to be written before take().
    explicit Writer(qsizetype size) : m_bytes(size, Qt::Uninitialized), m_out(m_bytes.data()) {}

    Writer &u32(quint32 value)
    {
        qToBigEndian(value, m_out);
        m_out += 4;
        return *this;
    }
    Writer &bytes(QByteArrayView bytes)
    {
        std::memcpy(m_out, bytes.data(), size_t(bytes.size()));
        m_out += bytes.size();
        return *this;
    }
    Writer &string(QByteArrayView utf8) { return u32(quint32(utf8.size())).bytes(utf8); }
    Writer &header(quint32 type, QByteArrayView id, quint32 schema)
    {
        return u32(WireHeader::kMagic).u32(schema).u32(type).string(id);
    }
    Writer &byte(char value)
    {
        *m_out++ = value;
        return *this;
    }
    QByteArray take()
    {
        // Holds only if the announced size was filled exactly; a changed field needs the same
        // change in the caller's size sum.
        Q_ASSERT(m_out == m_bytes.data() + m_bytes.size());
        return std::move(m_bytes);
    }

private:
    QByteArray m_bytes;
    char *m_out;
};

constexpr qsizetype headerSize(qsizetype idLength)
{
    // Magic, schema, type and the id's byte count take four bytes each, so a 6-byte id gives 16 +
    // 6 = 22.
    return 4 + 4 + 4 + 4 + idLength;
}

QByteArrayView rawId(QByteArrayView data, const WireHeader &h)
{
    return data.sliced(h.idOffset, h.idLength);
}

} // namespace

QByteArray u32(quint32 value)
{
    return Writer(4).u32(value).take();
}

QByteArray string(QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    return Writer(4 + utf8.size()).string(utf8).take();
}

QByteArray header(quint32 type, QStringView id, quint32 schema)
{
    const QByteArray utf8 = id.toUtf8();
    return Writer(headerSize(utf8.size())).header(type, utf8, schema).take();
}

Parsed<QByteArray> heartbeat(QByteArrayView data)
{
    const auto h = WireHeader::readRaw(data);
    if (!h || h->type != kHeartbeatType)
        return ParseError::Short;

    Reader r(data, h->payloadOffset);
    quint32 usable = 2; // a peer that names no maximum speaks schema 2
    // The length test makes the dereference below valid. A larger maximum is capped: 5 becomes 3.
    if (r.remaining() >= 4)
        usable = quint32(std::min<quint64>(*r.uint(4), kHighestSchema));
    // The answer never uses a higher schema than the Heartbeat itself: maximum 3 in a schema 2
    // datagram gives 2. A stated maximum of 1 gives 1 and is refused.
    const quint32 negotiated = std::min(usable, h->schema);
    if (negotiated < 2)
        return ParseError::Short;

    constexpr QByteArrayView version("Quorvel");
    constexpr QByteArrayView revision("0.10");
    // The three fours are the maximum schema and the two text counts. With a 6-byte id the total
    // is 22 + 4 + 4 + 7 + 4 + 4 = 45 bytes.
    return Writer(headerSize(h->idLength) + 4 + 4 + version.size() + 4 + revision.size())
        .header(kHeartbeatType, rawId(data, *h), negotiated)
        .u32(kHighestSchema)
        .string(version)
        .string(revision)
        .take();
}

Parsed<QByteArray> reply(QByteArrayView data)
{
    const auto h = WireHeader::readRaw(data);
    if (!h || h->type != kDecodeType)
        return ParseError::Short;

    Reader r(data, h->payloadOffset);
    const auto isNew = r.uint(1);
    if (!isNew || *isNew != 1)
        return ParseError::Short;
    // Taken after the new flag, which a Reply does not carry.
    const qsizetype fieldsBegin = r.p;
    // time 4, snr 4, delta time 8, delta frequency 4; mode; message; low confidence 1
    if (!r.skip(20) || !r.stringBytes() || !r.stringBytes() || !r.skip(1))
        return ParseError::Short;
    // The cursor now stands where the off-air flag would be; a datagram that ends here counts as
    // on air.
    const qsizetype fieldsEnd = r.p;
    // A decode replayed from a recording (off-air flag set) cannot be answered.
    if (r.remaining() >= 1 && data[fieldsEnd] != 0)
        return ParseError::Short;

    const QByteArrayView fields = data.sliced(fieldsBegin, fieldsEnd - fieldsBegin);
    return Writer(headerSize(h->idLength) + fields.size() + 1)
        .header(kReplyType, rawId(data, *h), h->schema)
        .bytes(fields)
        .byte(0) // no keyboard modifiers
        .take();
}

} // namespace quorvel::ReplyWire
