#include "ADIFRecord.h"

#include "radio/TextRules.h"

#include <algorithm>

namespace quorvel {

namespace {

bool isAscii(QByteArrayView bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

bool isAsciiWhiteSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

char asciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 32) : c;
}

// For ASCII text the Unicode white space is exactly the ASCII one.
QByteArrayView trimmedAscii(QByteArrayView raw)
{
    while (!raw.isEmpty() && isAsciiWhiteSpace(raw.front()))
        raw = raw.sliced(1);
    while (!raw.isEmpty() && isAsciiWhiteSpace(raw.back()))
        raw.chop(1);
    return raw;
}

QString decodedUpper(QByteArrayView bytes)
{
    return upperCased(trimmedView(decodeUtf8(bytes)));
}

} // namespace

quint32 ADIFRecord::nameKey(QByteArrayView asciiName)
{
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
    for (qsizetype f = m_fields.size() - 1; f >= 0; --f) {
        const Field &field = m_fields[f];
        if (field.asciiName) {
            if (field.nameKey != key || field.nameLength != name.size())
                continue;
            const char *raw = m_document.data() + field.nameBegin;
            qsizetype i = 0;
            while (i < field.nameLength && char16_t(asciiUpper(raw[i])) == name[i].unicode())
                ++i;
            if (i == field.nameLength)
                return &field;
        } else if (fieldName(field) == name) {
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
    QByteArrayView raw = m_document.sliced(field->valueBegin, field->valueLength);
    if (!isAscii(raw)) {
        const QString decoded = fieldValue(*field);
        buffer.resize(decoded.size());
        std::copy_n(reinterpret_cast<const char16_t *>(decoded.utf16()), decoded.size(), buffer.data());
        return QStringView(buffer.constData(), buffer.size());
    }
    raw = trimmedAscii(raw);
    buffer.resize(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i)
        buffer[i] = char16_t(asciiUpper(raw[i]));
    return QStringView(buffer.constData(), buffer.size());
}

bool ADIFRecord::hasValue(QStringView name, QStringView expected) const
{
    const Field *field = findField(name);
    if (!field)
        return false;
    QByteArrayView raw = m_document.sliced(field->valueBegin, field->valueLength);
    if (!isAscii(raw))
        return fieldValue(*field) == expected;
    raw = trimmedAscii(raw);
    if (raw.size() != expected.size())
        return false;
    for (qsizetype i = 0; i < raw.size(); ++i)
        if (char16_t(asciiUpper(raw[i])) != expected[i].unicode())
            return false;
    return true;
}

QString ADIFRecord::fieldName(const Field &field) const
{
    return upperCased(decodeUtf8(m_document.sliced(field.nameBegin, field.nameLength)));
}

QString ADIFRecord::fieldValue(const Field &field) const
{
    QByteArrayView raw = m_document.sliced(field.valueBegin, field.valueLength);
    if (!isAscii(raw))
        return decodedUpper(raw);
    raw = trimmedAscii(raw);
    QString value(raw.size(), Qt::Uninitialized);
    QChar *out = value.data();
    for (qsizetype i = 0; i < raw.size(); ++i)
        out[i] = QChar(char16_t(asciiUpper(raw[i])));
    return value;
}

QMap<QString, QString> ADIFRecord::fields() const
{
    QMap<QString, QString> map;
    for (const Field &field : m_fields)
        map.insert(fieldName(field), fieldValue(field));
    return map;
}

} // namespace quorvel
