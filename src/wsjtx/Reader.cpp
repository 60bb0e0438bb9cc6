#include "Reader.h"

#include "radio/TextRules.h"

#include <cstring>

namespace quorvel {

namespace {

// Eight bytes at a time: message texts are short and nearly always plain ASCII.
bool isAscii(QByteArrayView bytes)
{
    const char *p = bytes.data();
    qsizetype n = bytes.size();
    for (; n >= 8; p += 8, n -= 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        if (word & 0x8080808080808080ULL)
            return false;
    }
    unsigned char high = 0;
    for (; n > 0; ++p, --n)
        high |= static_cast<unsigned char>(*p);
    return high < 0x80;
}

} // namespace

Parsed<QString> Reader::string()
{
    const auto bytes = stringBytes();
    if (!bytes)
        return bytes.error();
    if (isAscii(*bytes))
        return QString::fromLatin1(*bytes);
    return decodeUtf8(*bytes);
}

} // namespace quorvel
