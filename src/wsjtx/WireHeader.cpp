#include "WireHeader.h"

#include "Reader.h"
#include "radio/TextRules.h"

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
    if (header)
        header->id = decodeUtf8(data.sliced(header->idOffset, header->idLength));
    return header;
}

} // namespace quorvel
