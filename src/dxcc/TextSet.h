#pragma once

#include <QStringList>
#include <QStringView>

#include <initializer_list>

namespace quorvel {

// A set of texts kept as one list in ascending order of UTF-16 code units, without duplicates.
// A look-up is a binary search, a batch of new texts is merged in one pass, and storing the set
// hands over the list itself (implicitly shared, nothing copied). The DXCC store keeps its worked,
// confirmed and square sets this way, so a logbook of a few hundred thousand QSOs is imported and
// saved without hashing every text.
class TextSet final {
public:
    using value_type = QString;
    using const_iterator = QStringList::const_iterator;
    using iterator = const_iterator;

    TextSet() = default;
    // Texts in any order, duplicates allowed.
    explicit TextSet(QStringList texts);
    TextSet(std::initializer_list<QString> texts) : TextSet(QStringList(texts)) {}

    bool contains(QStringView text) const;
    // Whether every text of other is in this set.
    bool contains(const TextSet &other) const;
    qsizetype size() const { return m_sorted.size(); }
    bool isEmpty() const { return m_sorted.isEmpty(); }
    const_iterator begin() const { return m_sorted.cbegin(); }
    const_iterator end() const { return m_sorted.cend(); }
    // The texts in ascending order, the way the preferences keep them.
    const QStringList &sorted() const { return m_sorted; }

    // One text at a time, for single changes (a check box): linear in the size of the set.
    bool insert(const QString &text);
    bool remove(QStringView text);
    // Adds every text of more in one merge; the number of texts that were new.
    qsizetype unite(const TextSet &more);

    // Ascending order of UTF-16 code units, the order of the set.
    static bool less(QStringView a, QStringView b);

    friend bool operator==(const TextSet &, const TextSet &) = default;

private:
    QStringList m_sorted;
};

} // namespace quorvel
