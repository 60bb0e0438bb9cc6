#include "WireHeader.h"

#include "Reader.h"
#include "radio/TextRules.h"

#include <array>
#include <cstring>

namespace quorvel {

Parsed<WireHeader> WireHeader::readRaw(QByteArrayView data)
{
    Reader r(data);
    const auto magic = r.uint(4);
    if (!magic || *magic != kMagic)
        return ParseError::Short;
    const auto schema = r.uint(4);
    if (!schema)
        return ParseError::Short;
    const auto type = r.uint(4);
    if (!type)
        return ParseError::Short;
    const auto id = r.stringBytes();
    if (!id)
        return ParseError::Short;
    // Checked after the id, so that a truncated header fails the same way either way.
    if (*schema != 2 && *schema != 3)
        return ParseError::Short;

    WireHeader header;
    header.schema = quint32(*schema);
    header.type = quint32(*type);
    header.payloadOffset = r.p;
    header.idLength = id->size();
    header.idOffset = r.p - header.idLength;
    return header;
}

Parsed<WireHeader> WireHeader::read(QByteArrayView data)
{
    auto header = readRaw(data);
    if (!header)
        return header;
    // A station runs one to a few instances that send thousands of datagrams under their ids:
    // the texts of the last few ids are shared instead of decoded and allocated for each.
    struct RecentId {
        QByteArray bytes;
        QString text;
        bool used = false;
    };
    thread_local std::array<RecentId, 4> recent;
    thread_local std::size_t next = 0;
    const QByteArrayView id = data.sliced(header->idOffset, header->idLength);
    for (const RecentId &known : recent) {
        if (known.used && known.bytes.size() == id.size()
            && std::memcmp(known.bytes.constData(), id.data(), std::size_t(id.size())) == 0) {
            header->id = known.text;
            return header;
        }
    }
    RecentId &slot = recent[next];
    next = (next + 1) % recent.size();
    slot.bytes = id.toByteArray();
    slot.text = decodeUtf8(id);
    slot.used = true;
    header->id = slot.text;
    return header;
}

} // namespace quorvel
