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

// Tags are a few bytes long: a plain loop beats a library search here.
qsizetype indexOfColon(QByteArrayView text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == ':')
            return i;
    return -1;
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
        const auto *close = tagBegin < size
                                ? static_cast<const char *>(std::memchr(bytes + tagBegin, '>', std::size_t(size - tagBegin)))
                                : nullptr;
        if (!close)
            return ParseError::Short;
        const qsizetype tagEnd = close - bytes;
        const qsizetype after = tagEnd + 1;
        const QByteArrayView tag = utf8.sliced(tagBegin, tagEnd - tagBegin);

        const qsizetype nameEnd = indexOfColon(tag);
        const QByteArrayView name = nameEnd < 0 ? tag : tag.first(nameEnd);
        unsigned char highBits = 0;
        for (char c : name)
            highBits |= static_cast<unsigned char>(c);
        const bool asciiName = highBits < 0x80;
        switch (classify(name, asciiName)) {
        case TagKind::EndOfHeader:
            ADIFReaderAccess::clear(record);
            i = after;
            continue;
        case TagKind::EndOfRecord:
            receive(record);
            ++delivered;
            ADIFReaderAccess::clear(record);
            i = after;
            continue;
        case TagKind::Field:
            break;
        }
        if (nameEnd < 0)
            return ParseError::Short;
        QByteArrayView lengthText = tag.sliced(nameEnd + 1);
        if (const qsizetype typeStart = indexOfColon(lengthText); typeStart >= 0)
            lengthText = lengthText.first(typeStart);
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
