/*
 * Trims, splits, changes the case of and decodes text, and parses numbers strictly. Trimming and
 * splitting work on views of the caller's characters and copy nothing, so their results are valid
 * only as long as that text lives; the QString variants own their data. Both splitters share one
 * template and differ just in the separator test. The number parsers return no value on the first
 * violation instead of using a valid prefix, so callers must trim beforehand.
 */
#include "TextRules.h"

#include <array>
#include <charconv>

namespace quorvel {

QStringView trimmedView(QStringView text)
{
    // Text that is all white space moves begin up to end, the second loop then does not run, and
    // the result is an empty view.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isWhiteSpace(text[begin].unicode()))
        ++begin;
    while (end > begin && isWhiteSpace(text[end - 1].unicode()))
        --end;
    return text.sliced(begin, end - begin);
}

QString trimmed(QStringView text)
{
    return trimmedView(text).toString();
}

namespace {

// Alternates between skipping a run of separators and collecting a run of other characters. The
// words are views into text, which must outlive them.
template <class IsSeparator>
Words splitBy(QStringView text, IsSeparator isSeparator)
{
    Words words;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        while (i < n && isSeparator(text[i].unicode()))
            ++i;
        const qsizetype start = i;
        while (i < n && !isSeparator(text[i].unicode()))
            ++i;
        // After trailing separators start equals n, and this test keeps an empty last word out of
        // the list.
        if (i > start)
            words.append(text.sliced(start, i - start));
    }
    return words;
}

bool isAscii(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

} // namespace

Words splitWhiteSpace(QStringView text)
{
    return splitBy(text, [](char16_t c) { return isWhiteSpace(c); });
}

Words splitBlanks(QStringView text)
{
    return splitBy(text, [](char16_t c) { return c == u' '; });
}

QString upperCased(QStringView text)
{
    // ASCII fast path: decoded messages are plain ASCII almost always.
    if (isAscii(text)) {
        // The buffer starts with undefined contents, so the loop has to write each position. ASCII
        // mapping never changes the length, which is why the size can be fixed here; the general
        // path below may return a longer text.
        QString result(text.size(), Qt::Uninitialized);
        QChar *out = result.data();
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            out[i] = QChar(c >= u'a' && c <= u'z' ? char16_t(c - 32) : c);
        }
        return result;
    }
    // QString's case mapping is locale-independent and applies the special (expanding) mappings.
    return text.toString().toUpper();
}

QString lowerCased(QStringView text)
{
    return text.toString().toLower();
}

QString decodeUtf8(QByteArrayView bytes)
{
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();

    // Counts the leading ASCII bytes. If they are the whole input, Latin-1 conversion gives the
    // same text; otherwise they are copied below and decoding starts behind them.
    qsizetype ascii = 0;
    while (ascii < n && b[ascii] < 0x80)
        ++ascii;
    if (ascii == n)
        return QString::fromLatin1(bytes.data(), n);

    QString result(n, Qt::Uninitialized); // never more UTF-16 units than bytes
    char16_t *out = reinterpret_cast<char16_t *>(result.data());
    qsizetype o = 0;
    for (qsizetype k = 0; k < ascii; ++k)
        out[o++] = b[k];

    qsizetype i = ascii;
    while (i < n) {
        const unsigned char lead = b[i];
        if (lead < 0x80) {
            out[o++] = lead;
            ++i;
            continue;
        }
        // Length and the allowed range of the first continuation byte (Unicode table 3-7).
        int need;
        // The narrowed ranges refuse sequences that are well formed in bits but not allowed: E0 80
        // would be an overlong form, ED A0 would give the surrogate D800, and F4 90 would exceed
        // U+10FFFF.
        unsigned char low = 0x80, high = 0xBF;
        char32_t cp;
        // C0 and C1 are left out because they could start only overlong forms of ASCII; they end
        // in the last branch as single invalid bytes.
        if (lead >= 0xC2 && lead <= 0xDF) {
            need = 1;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            need = 2;
            cp = lead & 0x0F;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            need = 3;
            cp = lead & 0x07;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            out[o++] = 0xFFFD;
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        bool complete = true;
        for (int k = 0; k < need; ++k, ++j) {
            if (j >= n || b[j] < low || b[j] > high) {
                complete = false;
                break;
            }
            // Each continuation byte adds six bits. For E2 82 AC, cp goes from 0x02 to 0x82 and
            // then to 0x20AC, the euro sign.
            cp = (cp << 6) | (b[j] & 0x3F);
            // The special range holds for the first continuation byte only, so later ones get the
            // full range back.
            low = 0x80;
            high = 0xBF;
        }
        if (!complete) {
            // The maximal subpart ends before the offending byte, which is read again.
            out[o++] = 0xFFFD;
            // j is at least i + 1, so even a lead byte with no valid successor moves the loop
            // forward.
            i = j;
            continue;
        }
        if (cp >= 0x10000) {
            // Splits the value into a surrogate pair. U+1F600 leaves 0xF600, whose upper ten bits
            // give D83D and lower ten bits DE00.
            cp -= 0x10000;
            out[o++] = char16_t(0xD800 + (cp >> 10));
            out[o++] = char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            out[o++] = char16_t(cp);
        }
        i = j;
    }
    // Multi-byte sequences produce fewer units than bytes, so the unused and still undefined tail
    // is cut off.
    result.truncate(o);
    return result;
}

} // namespace quorvel

namespace quorvel {

std::optional<quint64> parseUnsigned(QStringView text, quint64 max)
{
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        text = text.sliced(1);
    }
    // Catches both an empty text and a sign standing alone. A second sign, as in "+-5", fails the
    // digit test in the loop.
    if (text.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const quint64 digit = c.unicode() - u'0';
        // Tests before multiplying, so that the product is not formed first. With max 65535 and
        // value 6553, digit 5 passes because 65530 / 10 is 6553, while digit 6 fails because 65529
        // / 10 is 6552.
        if (value > (max - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    if (negative && value != 0)
        return std::nullopt;
    return value;
}

} // namespace quorvel

namespace quorvel {

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

// Checks the whole syntax by hand before converting, because from_chars alone would also accept
// "inf" and "nan".
std::optional<double> parseDecimal(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    const qsizetype mantissaStart = i;
    qsizetype digits = 0;
    while (i < n && isAsciiDigit(text[i]))
        ++i, ++digits;
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && isAsciiDigit(text[i]))
            ++i, ++digits;
    }
    // Digits on both sides of the point count together, so "5." and ".5" pass and "." fails. The
    // limit of 64 characters includes the point but not the sign.
    if (digits == 0 || (i - mantissaStart) > 64)
        return std::nullopt;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        const qsizetype exponentStart = i;
        while (i < n && isAsciiDigit(text[i]))
            ++i;
        if (i == exponentStart)
            return std::nullopt;
    }
    // Refuses trailing characters, and keeps n within the 96 bytes of the array filled below.
    if (i != n || n > 96)
        return std::nullopt;

    // from_chars takes no "+" sign; everything left is ASCII.
    std::array<char, 96> ascii{};
    // Reading text[0] is allowed because at least one digit was found. Leaving out the plus sign
    // shifts the copy by one, which the end pointer takes into account.
    const qsizetype from = text[0] == u'+' ? 1 : 0;
    for (qsizetype k = from; k < n; ++k)
        ascii[std::size_t(k - from)] = char(text[k].unicode());
    double value = 0;
    const char *end = ascii.data() + (n - from);
    const auto [stop, error] = std::from_chars(ascii.data(), end, value, std::chars_format::general);
    // A number that fits the syntax can still fail here: "1e999" is out of range for a double and
    // gives no value.
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

} // namespace quorvel
