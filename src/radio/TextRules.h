#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <limits>
#include <optional>

namespace quorvel {

// The text rules shared by every reader: what counts as white space, how words are split, how
// texts are upper-cased and how bytes from the wire become text.

// The Unicode White_Space set: U+0009–000D, U+0020, U+0085, U+00A0, U+1680, U+2000–200A,
// U+2028, U+2029, U+202F, U+205F, U+3000. All of them are single UTF-16 units.
constexpr bool isWhiteSpace(char16_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F
        || c == 0x3000;
}

// The text without white space and line breaks at both ends.
QStringView trimmedView(QStringView text);
QString trimmed(QStringView text);

// Words separated by any white space; runs of separators count as one, no empty words.
using Words = QVarLengthArray<QStringView, 8>;
Words splitWhiteSpace(QStringView text);
// Words separated by the blank U+0020 only.
Words splitBlanks(QStringView text);

// Full Unicode upper-casing without regard to any locale ("ß" becomes "SS").
QString upperCased(QStringView text);
QString lowerCased(QStringView text);

// UTF-8 to text; each maximal invalid subsequence becomes one U+FFFD, as the Unicode standard
// recommends (a truncated three-byte sequence is one replacement character, not three).
QString decodeUtf8(QByteArrayView bytes);

} // namespace quorvel

namespace quorvel {

// An unsigned decimal number: digits only, optionally after one "+" or "-" sign, nothing else
// (no blanks). A minus sign is accepted only for zero ("-0", "-00"); values above max fail.
std::optional<quint64> parseUnsigned(QStringView text, quint64 max = std::numeric_limits<quint64>::max());

// A plain decimal number as CTY.DAT coordinates and ADIF frequencies are written: an optional
// sign, digits with an optional fraction, an optional exponent, nothing around them.
// Hexadecimal, "inf" and "nan" are not numbers here.
std::optional<double> parseDecimal(QStringView text);

} // namespace quorvel
