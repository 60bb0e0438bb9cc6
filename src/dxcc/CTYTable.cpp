/*
 * Stores keys in one text buffer and finds them through an open-addressing hash table with linear
 * probing. A lookup turns its key into a probe, asks the Bloom filter first and walks the slots
 * only when the filter cannot rule the key out. Inserting grows the table before it looks for a
 * slot, and the filter is sized from the slots, so both are rebuilt together. Slot counts start at
 * 1024 and double, and the masks here rely on that power of two.
 */
#include "CTYTable.h"

#include <array>

namespace quorvel {

quint64 CTYTable::pack(QStringView key)
{
    if (key.size() > 8)
        return 0;
    quint64 number = 0;
    // Runs from the last character to the first, so the first ends in the lowest byte: "K1" gives
    // 0x31, then 0x314B. An empty key also gives 0 and is looked up by its text.
    for (qsizetype i = key.size() - 1; i >= 0; --i) {
        const char16_t c = key[i].unicode();
        if (c == 0 || c >= 0x80)
            return 0;
        number = number << 8 | c;
    }
    return number;
}

CTYTable::Probe CTYTable::probe(QStringView key, quint64 packedKey) const
{
    if (packedKey == 0)
        return {key, quint32(qHash(key, m_seed)), 0};
    // Nearly every call and prefix packs: a seeded 64-bit mix (the MurmurHash3 finaliser) of its
    // number spreads it as well as hashing its characters would, in a few instructions.
    quint64 x = packedKey ^ m_seed;
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ull;
    x ^= x >> 33;
    return {key, quint32(x), packedKey};
}

std::size_t CTYTable::slotOf(const Probe &probe) const
{
    const std::size_t mask = m_slots.size() - 1;
    // Ends because the load limit leaves empty slots; an empty slot proves the key absent, since
    // keys are not removed one by one.
    for (std::size_t i = probe.hash & mask;; i = (i + 1) & mask) {
        const Slot &slot = m_slots[i];
        if (slot.entry == kEmpty)
            return i;
        if (slot.hash != probe.hash)
            continue;
        if (probe.packed != 0 ? slot.packed == probe.packed
                              : slot.packed == 0 && QStringView(m_keys).sliced(slot.keyOffset, slot.keyLength) == probe.key)
            return i;
    }
}

const CTYEntry *CTYTable::find(QStringView key, quint64 packedKey) const
{
    if (m_slots.empty())
        return nullptr;
    const Probe p = probe(key, packedKey);
    if (!mayContain(p.hash))
        return nullptr;
    const Slot &slot = m_slots[slotOf(p)];
    return slot.entry == kEmpty ? nullptr : &m_entries[slot.entry];
}

namespace {

// Two bit positions from one hash: its low bits, and the bits of its golden-ratio product.
std::array<std::size_t, 2> filterBits(quint32 hash, std::size_t bitCount)
{
    return {hash & (bitCount - 1), std::size_t((quint64(hash) * 0x9E3779B97F4A7C15ull) >> 32) & (bitCount - 1)};
}

} // namespace

bool CTYTable::mayContain(quint32 hash) const
{
    for (const std::size_t bit : filterBits(hash, m_filter.size() * 64))
        if (!(m_filter[bit / 64] >> (bit % 64) & 1))
            return false;
    return true;
}

void CTYTable::remember(quint32 hash)
{
    for (const std::size_t bit : filterBits(hash, m_filter.size() * 64))
        m_filter[bit / 64] |= quint64(1) << (bit % 64);
}

quint32 CTYTable::entryNumber(const CTYEntry &entry)
{
    const QString name = entry.prefix + u'|' + entry.continent;
    const auto it = m_entryNumbers.constFind(name);
    if (it != m_entryNumbers.cend())
        return *it;
    m_entries.push_back(entry);
    const auto number = quint32(m_entries.size() - 1);
    m_entryNumbers.insert(name, number);
    return number;
}

void CTYTable::insertOrAssign(QStringView key, quint32 entryNumber)
{
    // At most 70 % of the slots in use keeps the probe sequences short.
    if (std::size_t(m_count + 1) * 10 > m_slots.size() * 7)
        grow();
    const Probe p = probe(key, pack(key));
    // Taken only after grow(), which replaces the slot array and would leave this reference
    // dangling. The 717th key is the first to enlarge a table of 1024 slots: 7170 exceeds 7168.
    Slot &slot = m_slots[slotOf(p)];
    if (slot.entry == kEmpty) {
        slot = {p.packed, p.hash, quint32(m_keys.size()), quint32(key.size()), entryNumber};
        remember(p.hash);
        m_keys.append(key);
        ++m_count;
    } else {
        slot.entry = entryNumber;
    }
}

void CTYTable::grow()
{
    std::vector<Slot> old = std::move(m_slots);
    m_slots.assign(std::max<std::size_t>(1024, old.size() * 2), Slot{});
    m_filter.assign(m_slots.size() / 8, 0);
    const std::size_t mask = m_slots.size() - 1;
    for (const Slot &slot : old) {
        if (slot.entry == kEmpty)
            continue;
        // Filter positions depend on the filter's size, so each key is entered again. The stored
        // hash suffices, and the keys are known to differ, so none is compared.
        remember(slot.hash);
        std::size_t i = slot.hash & mask;
        while (m_slots[i].entry != kEmpty)
            i = (i + 1) & mask;
        m_slots[i] = slot;
    }
}

} // namespace quorvel
