/*
 * Gives the matching tests a fixed present moment, short ways to build times and keys relative to
 * it, and a readable form of a key for failure messages.
 */
#pragma once

#include "matching/Key.h"
#include "matching/Report.h"

#include "radio/Time.h"

#include <QString>
#include <QStringList>

#include <ostream>

namespace quorvel {

// Placed in quorvel, not in the test namespace, because GoogleTest finds it by argument-dependent
// lookup on Key.
inline void PrintTo(const Key &key, std::ostream *os)
{
    *os << (key.call + u' ' + key.band + u' ' + key.mode).toStdString();
}

} // namespace quorvel

namespace quorvel::test {

// 2026-12-16 06:29:01.934 UTC, the time of the captured WSJT-X datagrams.
inline const Timestamp kNow = timestampFromMillis(1797402541934);

inline Timestamp secondsAgo(double s)
{
    return kNow - Milliseconds(qRound64(s * 1000));
}

inline Key station(const char *call, const char *band = "20m", const char *mode = "FT8")
{
    return Key{QString::fromLatin1(call), QString::fromLatin1(band), QString::fromLatin1(mode)};
}

inline QStringList callsOf(const QList<Key> &keys)
{
    QStringList calls;
    for (const Key &key : keys)
        calls.append(key.call);
    return calls;
}

} // namespace quorvel::test
