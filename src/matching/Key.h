#pragma once

#include <QHashFunctions>
#include <QString>

namespace quorvel {

// A station on a band and mode: the call upper case, the band lower case ("20m"), the mode
// upper case ("FT8"). Compared exactly, so every producer normalises case the same way and a
// local decode and a remote report of one station meet under equal keys.
struct Key final {
    QString call;
    QString band;
    QString mode;

    friend bool operator==(const Key &, const Key &) = default;
};

inline size_t qHash(const Key &key, size_t seed = 0)
{
    return qHashMulti(seed, key.call, key.band, key.mode);
}

} // namespace quorvel
