#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <vector>

namespace quorvel {

// What a callsign or prefix of CTY.DAT stands for: the primary prefix of its entity (the key
// that joins it with the entity list) and its continent code.
struct CTYEntry final {
    QString prefix;
    QString continent;

    friend bool operator==(const CTYEntry &, const CTYEntry &) = default;
};

// The calls or prefixes of one country file, each with its entry. Built once, then only read:
// the keys lie side by side in one buffer and the few distinct entries are shared, so a file of
// twenty thousand calls takes two allocations instead of forty thousand, and a lookup touches
// one slot of an open-addressing table. Owned by CTYDatabase.
class CTYTable final {
public:
    const CTYEntry *find(QStringView key) const { return find(key, pack(key)); }
    // The same for a caller that packed the key already: packedKey is pack(key).
    const CTYEntry *find(QStringView key, quint64 packedKey) const;
    bool contains(QStringView key) const { return find(key) != nullptr; }
    qsizetype size() const { return m_count; }

    // Calls f(key, entry) for every key, in no particular order.
    template <class F>
    void forEach(F f) const
    {
        for (const Slot &slot : m_slots)
            if (slot.entry != kEmpty)
                f(QStringView(m_keys).sliced(slot.keyOffset, slot.keyLength), m_entries[slot.entry]);
    }

    // While building: the number of an entry, the same for equal entries; then key maps to
    // that entry, replacing an earlier entry of the same key.
    quint32 entryNumber(const CTYEntry &entry);
    void insertOrAssign(QStringView key, quint32 entryNumber);

    // A key of up to eight ASCII characters (never NUL) as one number, the first character in
    // the lowest byte, so the key's first k characters are its lowest k bytes; 0 for any other
    // key. Two keys that pack are equal exactly when their numbers are.
    static quint64 pack(QStringView key);

private:
    static constexpr quint32 kEmpty = 0xFFFFFFFF;
    // Keys of up to eight ASCII characters are also kept in the slot itself, packed into one
    // number, so most probes never read the key buffer.
    struct Slot {
        quint64 packed = 0; // 0: the key does not pack
        quint32 hash = 0;
        quint32 keyOffset = 0;
        quint32 keyLength = 0;
        quint32 entry = kEmpty;
    };
    struct Probe {
        QStringView key;
        quint32 hash;
        quint64 packed;
    };

    Probe probe(QStringView key, quint64 packedKey) const;
    std::size_t slotOf(const Probe &probe) const;
    bool mayContain(quint32 hash) const;
    void remember(quint32 hash);
    void grow();

    QString m_keys;
    std::vector<Slot> m_slots;
    // A Bloom filter over the key hashes, eight bits per slot: most calls are in no list of
    // exact calls, and the filter says so without touching the larger slot array.
    std::vector<quint64> m_filter;
    std::vector<CTYEntry> m_entries;
    QHash<QString, quint32> m_entryNumbers; // prefix + "|" + continent → its number
    qsizetype m_count = 0;
    // Seeded per process, so a crafted file cannot pile its keys into one chain.
    quint64 m_seed = QHashSeed::globalSeed();
};

} // namespace quorvel
