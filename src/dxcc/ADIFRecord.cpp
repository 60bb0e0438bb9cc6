#include "ADIFRecord.h"

#include "radio/TextRules.h"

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

QString decodedUpper(QByteArrayView bytes)
{
    return upperCased(trimmedView(decodeUtf8(bytes)));
}

} // namespace

const ADIFRecord::Field *ADIFRecord::findField(QStringView name) const
{
    for (qsizetype f = m_fields.size() - 1; f >= 0; --f) {
        const Field &field = m_fields[f];
        const QByteArrayView raw = m_document.sliced(field.nameBegin, field.nameLength);
        if (isAscii(raw)) {
            if (raw.size() != name.size())
                continue;
            bool same = true;
            for (qsizetype i = 0; i < raw.size() && same; ++i)
                same = char16_t(asciiUpper(raw[i])) == name[i].unicode();
            if (same)
                return &field;
        } else if (upperCased(decodeUtf8(raw)) == name) {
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

QString ADIFRecord::fieldName(const Field &field) const
{
    return upperCased(decodeUtf8(m_document.sliced(field.nameBegin, field.nameLength)));
}

QString ADIFRecord::fieldValue(const Field &field) const
{
    QByteArrayView raw = m_document.sliced(field.valueBegin, field.valueLength);
    if (!isAscii(raw))
        return decodedUpper(raw);
    while (!raw.isEmpty() && isAsciiWhiteSpace(raw.front()))
        raw = raw.sliced(1);
    while (!raw.isEmpty() && isAsciiWhiteSpace(raw.back()))
        raw.chop(1);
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
