#pragma once

#include "radio/ParseError.h"

#include <QByteArrayView>
#include <QString>
#include <QtEndian>

namespace quorvel {

// A forward cursor over one datagram of the WSJT-X protocol (Qt's QDataStream encoding).
// Integers are big-endian; a text is a 32-bit byte count and that many bytes of UTF-8, the
// count 0xFFFFFFFF marks the null text (read as empty, no bytes follow) and a count above
// 65,536 is malformed. Every read checks the bounds before it touches a byte; after a failed
// read the datagram is abandoned, so the cursor position is never looked at again.
// The reads are inline: every datagram goes through them dozens of times.
struct Reader final {
    static constexpr quint32 kNullText = 0xFFFFFFFF;
    static constexpr quint32 kMaxTextBytes = 65536;

    QByteArrayView b;
    qsizetype p = 0;

    explicit Reader(QByteArrayView bytes, qsizetype position = 0) : b(bytes), p(position) {}

    qsizetype remaining() const { return b.size() - p; }

    Parsed<QByteArrayView> take(qsizetype n)
    {
        if (n < 0 || n > remaining())
            return ParseError::Short;
        const QByteArrayView bytes = b.sliced(p, n);
        p += n;
        return bytes;
    }

    // n = 1, 4 or 8 bytes folded big-endian.
    Parsed<quint64> uint(int n)
    {
        if (n < 0 || n > 8 || n > remaining())
            return ParseError::Short;
        const auto *bytes = reinterpret_cast<const uchar *>(b.data()) + p;
        p += n;
        switch (n) {
        case 1:
            return quint64(bytes[0]);
        case 4:
            return quint64(qFromBigEndian<quint32>(bytes));
        case 8:
            return qFromBigEndian<quint64>(bytes);
        default: {
            quint64 value = 0;
            for (int i = 0; i < n; ++i)
                value = (value << 8) | bytes[i];
            return value;
        }
        }
    }

    // The raw UTF-8 bytes of a text (empty for the null text), without decoding them.
    Parsed<QByteArrayView> stringBytes()
    {
        const auto count = uint(4);
        if (!count)
            return count.error();
        if (*count == kNullText)
            return QByteArrayView();
        if (*count > kMaxTextBytes)
            return ParseError::Short;
        return take(qsizetype(*count));
    }

    // A text decoded as UTF-8, each invalid sequence replaced by U+FFFD.
    Parsed<QString> string();

    bool skip(qsizetype n)
    {
        if (n < 0 || n > remaining())
            return false;
        p += n;
        return true;
    }
};

} // namespace quorvel
