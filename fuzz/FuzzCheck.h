#pragma once

#include <QByteArrayView>
#include <QLoggingCategory>

#include <cstdio>
#include <cstdlib>

namespace quorvel::fuzz {

// A property every input must keep. A broken one aborts, so libFuzzer keeps the input as a crash.
#define FUZZ_CHECK(condition)                                                                                   \
    do {                                                                                                        \
        if (!(condition)) {                                                                                     \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition);              \
            std::abort();                                                                                       \
        }                                                                                                       \
    } while (false)

inline QByteArrayView bytes(const uint8_t *data, size_t size)
{
    return QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The readers log what they reject; at a hundred thousand inputs a second that is only noise.
inline void silenceLogging()
{
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
}

// Splits the input into a few parts at a separator byte (the dictionaries carry it), for targets
// that need more than one piece of outside data.
inline QList<QByteArrayView> parts(QByteArrayView input, char separator, qsizetype most)
{
    QList<QByteArrayView> out;
    while (out.size() + 1 < most) {
        const qsizetype at = input.indexOf(separator);
        if (at < 0)
            break;
        out.append(input.first(at));
        input = input.sliced(at + 1);
    }
    out.append(input);
    return out;
}

} // namespace quorvel::fuzz
