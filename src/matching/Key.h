#pragma once

#include <QHashFunctions>
#include <QString>

#include <cstring>

namespace quorvel {

// A station on a band and mode: the call upper case, the band lower case ("20m"), the mode
// upper case ("FT8"). Compared exactly, so every producer normalises case the same way and a
// local decode and a remote report of one station meet under equal keys.
struct Key final {
    QString call;
    QString band;
    QString mode;

    friend bool operator==(const Key &a, const Key &b) noexcept
    {
        return sameText(a.call, b.call) && sameText(a.band, b.band) && sameText(a.mode, b.mode);
    }

private:
    // Keys are compared and hashed a few thousand times per table refresh: compare inline, and
    // skip the characters when both texts share their data (bands and modes mostly do).
    static bool sameText(const QString &a, const QString &b) noexcept
    {
        return a.size() == b.size()
            && (a.constData() == b.constData()
                || std::memcmp(a.constData(), b.constData(), size_t(a.size()) * sizeof(QChar)) == 0);
    }
};

// The call is hashed with Qt's seeded string hash; band and mode, a handful of short names,
// are folded in as numbers made of their first characters and length.
inline size_t qHash(const Key &key, size_t seed = 0) noexcept
{
    const auto shortName = [](const QString &text) {
        quint64 packed = quint64(text.size());
        for (qsizetype i = 0; i < text.size() && i < 3; ++i)
            packed = (packed << 16) | text[i].unicode();
        return packed;
    };
    return qHashMulti(seed, key.call, shortName(key.band), shortName(key.mode));
}

} // namespace quorvel
