#pragma once

#include "CTYTable.h"
#include "radio/Expected.h"
#include "radio/GeoPoint.h"

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <unordered_map>
#include <vector>

namespace quorvel {

// The one failure of building a database: domain "CTY", code 1, "Invalid CTY.DAT".
struct CTYError final {
    QString domain = QStringLiteral("CTY");
    int code = 1;
    QString description = QStringLiteral("Invalid CTY.DAT");

    friend bool operator==(const CTYError &, const CTYError &) = default;
};

// Hash maps keyed by text that are probed with views, so a lookup never allocates.
struct TextHash final {
    using is_transparent = void;
    std::size_t operator()(QStringView text) const noexcept { return qHash(text, QHashSeed::globalSeed()); }
};
struct TextEqual final {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const noexcept { return a == b; }
};
template <class T>
using TextMap = std::unordered_map<QString, T, TextHash, TextEqual>;

// The parsed form of one CTY.DAT country file and the callsign lookup over it. Built once from
// the whole text and immutable afterwards; the DXCC store owns the current one and replaces it
// whole after a download. Pure: no files, no clock.
//
// CTY.DAT: records ended by ";", each eight header fields ended by ":" (name, CQ zone, ITU zone,
// continent, latitude north+, longitude WEST+, UTC offset, primary prefix) and a comma list of
// aliases. An alias is a prefix, or a full call after "="; behind it may stand overrides: (CQ)
// [ITU] <lat/lon> {continent} ~offset~, of which only the continent is kept. A primary prefix
// with "*" is not an entity of its own; "*TA1" (European Turkey) is folded into TA.
class CTYDatabase final {
public:
    static Expected<CTYDatabase, CTYError> build(QStringView text);

    // The entity and continent of a callsign in any case; no result for anything unresolvable.
    std::optional<CTYEntry> lookup(QStringView call) const;
    // The same without copying: the entry lives as long as the database.
    const CTYEntry *find(QStringView call) const;

    const CTYTable &exact() const { return m_exact; }
    const CTYTable &prefixes() const { return m_prefixes; }
    const TextMap<QString> &areaNames() const { return m_areaNames; }
    const TextMap<GeoPoint> &areaCenters() const { return m_areaCenters; }
    const QString &version() const { return m_version; }

private:
    CTYDatabase() = default;

    void addRecord(const std::array<QStringView, 8> &header, QStringView aliases);

    void buildPrefixFilter();
    // head: CTYTable::pack of the first eight characters of text, when text has eight or
    // fewer characters, or more of which the first eight pack; 0 otherwise.
    const CTYEntry *longestPrefix(QStringView text, quint64 head) const;
    const CTYEntry *longestPrefix(QStringView text) const { return longestPrefix(text, packedHead(text)); }
    // call: upper-cased; head: packedHead(call) when known, or 0 to have it computed here.
    const CTYEntry *findNormalised(QStringView call, bool hasSlash, quint64 head = 0) const;
    static quint64 packedHead(QStringView text);

    CTYTable m_exact;
    CTYTable m_prefixes;
    TextMap<QString> m_areaNames;
    TextMap<GeoPoint> m_areaCenters;
    QString m_version;

    // A lookup runs for every station of the table; most prefix lengths cannot match a given
    // call. For each pair of first characters: bit k set when a prefix of length k begins with
    // them (bit 31: longer ones). And the first characters of one-character prefixes.
    static constexpr int kCharClasses = 38; // A–Z, 0–9, "/", anything else
    static constexpr quint32 kLongPrefixes = 1u << 31;
    std::vector<quint32> m_prefixLengths;
    std::array<bool, kCharClasses> m_oneCharPrefix{};
    qsizetype m_longestPrefix = 0;
};

} // namespace quorvel
