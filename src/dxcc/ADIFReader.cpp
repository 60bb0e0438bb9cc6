#include "ADIFReader.h"

#include "radio/TextRules.h"

#include <QtEndian>

#include <bit>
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
        if (name.size() != 3)
            return TagKind::Field;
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

constexpr quint64 kOnes = 0x0101010101010101ull;
constexpr quint64 kHighBits = 0x8080808080808080ull;

// The high bit of every zero byte of word (exact up to the first zero byte, which is all a scan
// needs).
quint64 zeroBytes(quint64 word)
{
    return (word - kOnes) & ~word & kHighBits;
}

// The position of the first ":" or ">" from p (size when there is none), and whether the bytes
// before it are all ASCII. Tag names are read eight bytes at a time.
inline qsizetype scanName(const char *bytes, qsizetype size, qsizetype p, bool &ascii)
{
    quint64 high = 0;
    while (size - p >= 8) {
        const quint64 word = qFromLittleEndian<quint64>(bytes + p);
        const quint64 stops = zeroBytes(word ^ (kOnes * ':')) | zeroBytes(word ^ (kOnes * '>'));
        if (stops) {
            const int k = std::countr_zero(stops) / 8;
            high |= word & ((quint64(1) << (8 * k)) - 1);
            ascii = !(high & kHighBits);
            return p + k;
        }
        high |= word;
        p += 8;
    }
    unsigned char tail = 0;
    while (p < size && bytes[p] != ':' && bytes[p] != '>')
        tail |= static_cast<unsigned char>(bytes[p++]);
    ascii = !(high & kHighBits) && tail < 0x80;
    return p;
}

// One walk over the document for every kind of reader. The sink is told of each field tag with
// its value (field), of EOH (endOfHeader) and of EOR (endOfRecord); it decides what to keep.
template <class Sink>
Parsed<qsizetype> walk(QByteArrayView utf8, Sink &sink)
{
    const char *bytes = utf8.data();
    const qsizetype size = utf8.size();
    qsizetype delivered = 0;
    qsizetype i = 0;
    // The tag ends at its first ">"; the parts after the name never hold one.
    const auto tagEndFrom = [&](qsizetype from) -> qsizetype {
        const auto *close = static_cast<const char *>(std::memchr(bytes + from, '>', std::size_t(size - from)));
        return close ? close - bytes : -1;
    };
    while (i < size) {
        // In a log the next tag follows a value after a blank or a line break at most.
        qsizetype open = i;
        if (bytes[open] != '<' && (++open == size || bytes[open] != '<')) {
            const auto *found = static_cast<const char *>(std::memchr(bytes + open, '<', std::size_t(size - open)));
            if (!found)
                break;
            open = found - bytes;
        }
        const qsizetype tagBegin = open + 1;

        bool asciiName = true;
        const qsizetype p = scanName(bytes, size, tagBegin, asciiName);
        if (p == size)
            return ParseError::Short; // no ">" follows
        const QByteArrayView name(bytes + tagBegin, p - tagBegin);
        const bool hasColon = bytes[p] == ':';

        // Only a name of three ASCII letters, or one outside ASCII, can be EOH or EOR.
        const TagKind kind = asciiName && name.size() != 3 ? TagKind::Field : classify(name, asciiName);
        if (kind != TagKind::Field) {
            const qsizetype end = hasColon ? tagEndFrom(p) : p;
            if (end < 0)
                return ParseError::Short;
            if (kind == TagKind::EndOfRecord) {
                sink.endOfRecord();
                ++delivered;
            } else {
                sink.endOfHeader();
            }
            i = end + 1;
            continue;
        }
        if (!hasColon)
            return ParseError::Short; // a field without a length

        // The length runs to the next ":" (a type follows) or to the ">". Plain digits are read
        // on the way; a sign or anything else takes the careful path.
        qsizetype q = p + 1;
        qsizetype length = 0;
        while (q < size && bytes[q] >= '0' && bytes[q] <= '9') {
            length = length * 10 + (bytes[q++] - '0');
            if (length > size)
                return ParseError::Short; // longer than the document
        }
        qsizetype after = 0;
        if (q > p + 1 && q < size && (bytes[q] == '>' || bytes[q] == ':')) {
            const qsizetype end = bytes[q] == '>' ? q : tagEndFrom(q);
            if (end < 0)
                return ParseError::Short;
            after = end + 1;
            if (length > size - after)
                return ParseError::Short;
        } else {
            while (q < size && bytes[q] != ':' && bytes[q] != '>')
                ++q;
            const qsizetype end = q < size && bytes[q] == ':' ? tagEndFrom(q) : (q < size ? q : -1);
            if (end < 0)
                return ParseError::Short;
            after = end + 1;
            const auto checked = fieldLength(QByteArrayView(bytes + p + 1, q - p - 1), size - after);
            if (!checked)
                return ParseError::Short;
            length = *checked;
        }
        sink.field(name, asciiName, tagBegin, after, length);
        i = after + length;
    }
    return delivered;
}

// Keeps every field of a record.
class RecordSink final {
public:
    RecordSink(QByteArrayView utf8, const ADIFReceive &receive) : m_record(utf8), m_receive(receive) {}

    void field(QByteArrayView name, bool ascii, qsizetype nameBegin, qsizetype valueBegin, qsizetype valueLength)
    {
        ADIFReaderAccess::add(m_record, nameBegin, name.size(), valueBegin, valueLength, ascii);
    }
    void endOfHeader() { ADIFReaderAccess::clear(m_record); }
    void endOfRecord()
    {
        m_receive(m_record);
        ADIFReaderAccess::clear(m_record);
    }

private:
    ADIFRecord m_record;
    const ADIFReceive &m_receive;
};

// Keeps the fields of a filter and steps over the rest.
class FilterSink final {
public:
    FilterSink(QByteArrayView utf8, const ADIFFieldFilter &filter, const ADIFFieldsReceive &receive)
        : m_fields(utf8), m_filter(filter), m_receive(receive)
    {
    }

    void field(QByteArrayView name, bool ascii, qsizetype, qsizetype valueBegin, qsizetype valueLength)
    {
        const int index = m_filter.indexOf(name, ascii);
        if (index >= 0)
            m_fields.set(index, valueBegin, valueLength);
    }
    void endOfHeader() { m_fields.clear(); }
    void endOfRecord()
    {
        m_receive(m_fields);
        m_fields.clear();
    }

private:
    ADIFFields m_fields;
    const ADIFFieldFilter &m_filter;
    const ADIFFieldsReceive &m_receive;
};

} // namespace

Parsed<qsizetype> readADIFRecords(QByteArrayView utf8, const ADIFReceive &receive)
{
    RecordSink sink(utf8, receive);
    return walk(utf8, sink);
}

Parsed<qsizetype> readADIFRecords(QStringView text, const ADIFReceive &receive)
{
    const QByteArray utf8 = text.toUtf8();
    return readADIFRecords(QByteArrayView(utf8), receive);
}

Parsed<qsizetype> readADIFRecords(QByteArrayView utf8, const ADIFFieldFilter &filter, const ADIFFieldsReceive &receive)
{
    FilterSink sink(utf8, filter, receive);
    return walk(utf8, sink);
}

} // namespace quorvel
