/*
 * Turns a field's raw bytes into the text that lookups return or compare. All three functions
 * first test the whole value for ASCII: if it passes, bytes are trimmed and upper-cased one by
 * one, otherwise the allocating adifValue() decodes them. Both paths must give the same text, or a
 * comparison could disagree with the value returned.
 */
#include "ADIFValue.h"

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

char16_t asciiUpper(char c)
{
    return char16_t(c >= 'a' && c <= 'z' ? c - 32 : c);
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

} // namespace

QString adifValue(QByteArrayView raw)
{
    if (!isAscii(raw))
        return upperCased(trimmedView(decodeUtf8(raw)));
    raw = trimmedAscii(raw);
    // One ASCII byte becomes one UTF-16 unit, so the trimmed size is final and the loop fills
    // every character.
    QString value(raw.size(), Qt::Uninitialized);
    QChar *out = value.data();
    for (qsizetype i = 0; i < raw.size(); ++i)
        out[i] = QChar(asciiUpper(raw[i]));
    return value;
}

QStringView adifValue(QByteArrayView raw, ADIFValueBuffer &buffer)
{
    if (!isAscii(raw)) {
        const QString decoded = adifValue(raw);
        // Replaces the buffer's former contents, so a view from an earlier call must no longer be
        // used.
        buffer.resize(decoded.size());
        std::copy_n(reinterpret_cast<const char16_t *>(decoded.utf16()), decoded.size(), buffer.data());
        return QStringView(buffer.constData(), buffer.size());
    }
    raw = trimmedAscii(raw);
    buffer.resize(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i)
        buffer[i] = asciiUpper(raw[i]);
    return QStringView(buffer.constData(), buffer.size());
}

bool adifValueEquals(QByteArrayView raw, QStringView expected)
{
    if (!isAscii(raw))
        return adifValue(raw) == expected;
    raw = trimmedAscii(raw);
    // Sizes are compared after trimming: " ft8 " shrinks to three bytes and equals u"FT8", while
    // an expected u"ft8" never matches.
    if (raw.size() != expected.size())
        return false;
    for (qsizetype i = 0; i < raw.size(); ++i)
        if (asciiUpper(raw[i]) != expected[i].unicode())
            return false;
    return true;
}

} // namespace quorvel
