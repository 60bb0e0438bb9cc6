/*
 * Finds fields by name in the document's bytes and decodes a value only after its field is found.
 * Each lookup goes through findField(), which compares packed keys before letters, then hands the
 * value's bytes to adifValue() or adifValueEquals(). Only the document's side is upper-cased, so a
 * name passed in lower case matches nothing.
 */
#include "ADIFRecord.h"

#include "radio/TextRules.h"

namespace quorvel {

namespace {

char asciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 32) : c;
}

} // namespace

quint32 ADIFRecord::nameKey(QByteArrayView asciiName)
{
    // A usable key is never 0, as its lowest byte is the length: "call" gives 4, "C" and "L", so
    // 0x4C4304. Longer names get 0 in both overloads and are told apart by length and letters.
    if (asciiName.isEmpty() || asciiName.size() > 0xFF)
        return 0;
    return quint32(asciiName.size()) | quint32(quint8(asciiUpper(asciiName.front()))) << 8
         | quint32(quint8(asciiUpper(asciiName.back()))) << 16;
}

quint32 ADIFRecord::nameKey(QStringView upperName)
{
    if (upperName.isEmpty() || upperName.size() > 0xFF || upperName.front().unicode() >= 0x80
        || upperName.back().unicode() >= 0x80)
        return 0;
    return quint32(upperName.size()) | quint32(upperName.front().unicode()) << 8 | quint32(upperName.back().unicode()) << 16;
}

const ADIFRecord::Field *ADIFRecord::findField(QStringView name) const
{
    const quint32 key = nameKey(name);
    // Backwards, so that the latest of several fields with one name is met first.
    for (qsizetype f = m_fields.size() - 1; f >= 0; --f) {
        const Field &field = m_fields[f];
        if (field.asciiName) {
            // Equal keys do not prove equal lengths, since 0 stands for every long name; the loop
            // below needs them equal to index name safely.
            if (field.nameKey != key || field.nameLength != name.size())
                continue;
            const char *raw = m_document.data() + field.nameBegin;
            qsizetype i = 0;
            while (i < field.nameLength && char16_t(asciiUpper(raw[i])) == name[i].unicode())
                ++i;
            if (i == field.nameLength)
                return &field;
        } else if (fieldName(field) == name) {
            // Decoding and upper-casing can change the length, so neither key nor nameLength is
            // compared here.
            return &field;
        }
    }
    return nullptr;
}

std::optional<QString> ADIFRecord::value(QStringView name) const
{
    if (const Field *field = findField(name))
        return fieldValue(*field);
    return std::nullopt;
}

std::optional<QStringView> ADIFRecord::value(QStringView name, ValueBuffer &buffer) const
{
    const Field *field = findField(name);
    if (!field)
        return std::nullopt;
    return adifValue(m_document.sliced(field->valueBegin, field->valueLength), buffer);
}

bool ADIFRecord::hasValue(QStringView name, QStringView expected) const
{
    const Field *field = findField(name);
    return field && adifValueEquals(m_document.sliced(field->valueBegin, field->valueLength), expected);
}

QString ADIFRecord::fieldName(const Field &field) const
{
    return upperCased(decodeUtf8(m_document.sliced(field.nameBegin, field.nameLength)));
}

QString ADIFRecord::fieldValue(const Field &field) const
{
    return adifValue(m_document.sliced(field.valueBegin, field.valueLength));
}

QMap<QString, QString> ADIFRecord::fields() const
{
    QMap<QString, QString> map;
    // Document order lets insert() replace earlier duplicates, in agreement with findField().
    for (const Field &field : m_fields)
        map.insert(fieldName(field), fieldValue(field));
    return map;
}

} // namespace quorvel
