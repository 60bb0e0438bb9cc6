/*
 * Keeps a set of texts as one sorted list without duplicates. Look-ups and single changes find
 * their place by binary search, while subset tests and unions walk two lists side by side. All of
 * them rely on the list being strictly ascending by less, so every change has to keep that order.
 */
#include "TextSet.h"

#include <algorithm>

namespace quorvel {

bool TextSet::less(QStringView a, QStringView b)
{
    // Compares UTF-16 units, independent of locale: "20m" comes before "2m" because '0' is below
    // 'm'. If one text begins with the other, the shorter comes first.
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

TextSet::TextSet(QStringList texts) : m_sorted(std::move(texts))
{
    // Lists read back from the preferences are in order already: only check those.
    const auto notAscending = [](const QString &a, const QString &b) { return !less(a, b); };
    // Equal neighbours also count as out of order, so finding none proves the list both sorted and
    // free of duplicates.
    if (std::adjacent_find(m_sorted.cbegin(), m_sorted.cend(), notAscending) == m_sorted.cend())
        return;
    std::sort(m_sorted.begin(), m_sorted.end(), [](const QString &a, const QString &b) { return less(a, b); });
    // unique drops only adjacent duplicates, which is why the sort has to come first.
    m_sorted.erase(std::unique(m_sorted.begin(), m_sorted.end()), m_sorted.end());
}

bool TextSet::contains(QStringView text) const
{
    const auto it = std::lower_bound(m_sorted.cbegin(), m_sorted.cend(), text,
                                     [](const QString &element, QStringView t) { return less(element, t); });
    // The search gives the first element not less than the text, which may be the end or a larger
    // text, so both are tested.
    return it != m_sorted.cend() && QStringView(*it) == text;
}

bool TextSet::contains(const TextSet &other) const
{
    // One pass over both lists, valid only because both are sorted by the same less; an empty
    // other is always contained.
    return std::includes(m_sorted.cbegin(), m_sorted.cend(), other.m_sorted.cbegin(), other.m_sorted.cend(),
                         [](const QString &a, const QString &b) { return less(a, b); });
}

bool TextSet::insert(const QString &text)
{
    const auto it = std::lower_bound(m_sorted.cbegin(), m_sorted.cend(), text,
                                     [](const QString &element, const QString &t) { return less(element, t); });
    if (it != m_sorted.cend() && *it == text)
        return false;
    // Inserting at the position found keeps the order without another sort.
    m_sorted.insert(it - m_sorted.cbegin(), text);
    return true;
}

bool TextSet::remove(QStringView text)
{
    const auto it = std::lower_bound(m_sorted.cbegin(), m_sorted.cend(), text,
                                     [](const QString &element, QStringView t) { return less(element, t); });
    if (it == m_sorted.cend() || QStringView(*it) != text)
        return false;
    m_sorted.removeAt(it - m_sorted.cbegin());
    return true;
}

// Merges in one pass and returns how many texts were new: {A, C} united with {B, C} becomes {A, B,
// C} and returns 1.
qsizetype TextSet::unite(const TextSet &more)
{
    if (more.isEmpty())
        return 0;
    if (isEmpty()) {
        m_sorted = more.m_sorted;
        return size();
    }
    QStringList merged;
    merged.reserve(size() + more.size());
    qsizetype added = 0;
    auto a = m_sorted.cbegin();
    auto b = more.m_sorted.cbegin();
    while (a != m_sorted.cend() && b != more.m_sorted.cend()) {
        if (less(*a, *b)) {
            merged.append(*a++);
        } else if (less(*b, *a)) {
            merged.append(*b++);
            ++added;
        } else {
            // In both sets: taken once, both sides advance and nothing is counted as added.
            merged.append(*a++);
            ++b;
        }
    }
    for (; a != m_sorted.cend(); ++a)
        merged.append(*a);
    for (; b != more.m_sorted.cend(); ++b, ++added)
        merged.append(*b);
    // With nothing new the merged list would equal the present one, so that stays untouched.
    if (added > 0)
        m_sorted = std::move(merged);
    return added;
}

} // namespace quorvel
