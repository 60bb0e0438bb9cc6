#include "ADIFReader.h"

#include "radio/TextRules.h"

#include <cstring>

namespace quorvel {

// The reader fills records in place; this is its only way in.
class ADIFReaderAccess final {
public:
    static void add(ADIFRecord &record, qsizetype nameBegin, qsizetype nameLength, qsizetype valueBegin,
                    qsizetype valueLength, bool asciiName)
    {
        const quint32 key = asciiName ? ADIFRecord::nameKey(record.m_document.sliced(nameBegin, nameLength)) : 0;
        record.m_fields.append({nameBegin, nameLength, valueBegin, valueLength, asciiName, key});
    }
    static void clear(ADIFRecord &record) { record.m_fields.clear(); }
};

namespace {

enum class TagKind { Field, EndOfHeader, EndOfRecord };

bool equalsIgnoringAsciiCase(QByteArrayView raw, const char (&upper)[4])
{
    if (raw.size() != 3)
        return false;
    for (qsizetype i = 0; i < 3; ++i) {
        const char c = raw[i];
        if ((c >= 'a' && c <= 'z' ? char(c - 32) : c) != upper[i])
            return false;
    }
    return true;
}

// The name has been scanned already: ascii tells whether it holds only ASCII bytes.
TagKind classify(QByteArrayView name, bool ascii)
{
    if (ascii) {
        if (equalsIgnoringAsciiCase(name, "EOH"))
            return TagKind::EndOfHeader;
        if (equalsIgnoringAsciiCase(name, "EOR"))
            return TagKind::EndOfRecord;
        return TagKind::Field;
    }
    // Names are compared after decoding and upper-casing, as every tag text is.
    const QString decoded = upperCased(decodeUtf8(name));
    if (decoded == u"EOH")
        return TagKind::EndOfHeader;
    if (decoded == u"EOR")
        return TagKind::EndOfRecord;
    return TagKind::Field;
}

// The length part of a field tag: digits after an optional sign. A negative length, or one
// longer than the bytes left (available), gives nothing.
std::optional<qsizetype> fieldLength(QByteArrayView text, qsizetype available)
{
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        i = 1;
    }
    if (i == text.size())
        return std::nullopt;
    qsizetype value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > available) // also keeps the number from overflowing
            return std::nullopt;
    }
    if (negative && value != 0)
        return std::nullopt;
    return value;
}

} // namespace

Parsed<qsizetype> readADIFRecords(QByteArrayView utf8, const ADIFReceive &receive)
{
    const char *bytes = utf8.data();
    const qsizetype size = utf8.size();
    ADIFRecord record(utf8);
    qsizetype delivered = 0;
    qsizetype i = 0;
    while (i < size) {
        const auto *open = static_cast<const char *>(std::memchr(bytes + i, '<', std::size_t(size - i)));
        if (!open)
            break;
        const qsizetype tagBegin = open - bytes + 1;

        // One walk over the name up to the first ":" or ">", noting whether it is plain ASCII.
        qsizetype p = tagBegin;
        unsigned char highBits = 0;
        while (p < size && bytes[p] != ':' && bytes[p] != '>')
            highBits |= static_cast<unsigned char>(bytes[p++]);
        if (p == size)
            return ParseError::Short; // no ">" follows
        const QByteArrayView name(bytes + tagBegin, p - tagBegin);
        const bool asciiName = highBits < 0x80;
        const bool hasColon = bytes[p] == ':';
        // The tag ends at its first ">"; the parts after the name never hold one.
        const auto tagEndFrom = [&](qsizetype from) -> qsizetype {
            const auto *close = static_cast<const char *>(std::memchr(bytes + from, '>', std::size_t(size - from)));
            return close ? close - bytes : -1;
        };

        const TagKind kind = classify(name, asciiName);
        if (kind != TagKind::Field) {
            const qsizetype end = hasColon ? tagEndFrom(p) : p;
            if (end < 0)
                return ParseError::Short;
            if (kind == TagKind::EndOfRecord) {
                receive(record);
                ++delivered;
            }
            ADIFReaderAccess::clear(record);
            i = end + 1;
            continue;
        }
        if (!hasColon)
            return ParseError::Short; // a field without a length
        // The length runs to the next ":" (a type follows) or to the ">".
        qsizetype q = p + 1;
        while (q < size && bytes[q] != ':' && bytes[q] != '>')
            ++q;
        const qsizetype end = q < size && bytes[q] == ':' ? tagEndFrom(q) : (q < size ? q : -1);
        if (end < 0)
            return ParseError::Short;
        const QByteArrayView lengthText(bytes + p + 1, q - p - 1);
        const qsizetype after = end + 1;
        const auto length = fieldLength(lengthText, size - after);
        if (!length)
            return ParseError::Short;
        ADIFReaderAccess::add(record, tagBegin, name.size(), after, *length, asciiName);
        i = after + *length;
    }
    return delivered;
}

Parsed<qsizetype> readADIFRecords(QStringView text, const ADIFReceive &receive)
{
    const QByteArray utf8 = text.toUtf8();
    return readADIFRecords(QByteArrayView(utf8), receive);
}

} // namespace quorvel
