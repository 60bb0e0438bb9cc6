/*
 * Picks a few wanted fields out of ADIF records. The filter turns a field name into a small index,
 * under which ADIFFields keeps the position of the raw value; the value is decoded only when asked
 * for.
 */
#include "ADIFFields.h"

#include "radio/TextRules.h"

namespace quorvel {

namespace {

char asciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 32) : c;
}

} // namespace

ADIFFieldFilter::ADIFFieldFilter(std::initializer_list<QLatin1StringView> upperNames)
{
    Q_ASSERT(upperNames.size() <= std::size_t(kMaxNames));
    for (const QLatin1StringView name : upperNames) {
        // Where the assertion is compiled out, names beyond kMaxNames are dropped instead of
        // written past the arrays.
        if (m_count == kMaxNames)
            break;
        m_names[std::size_t(m_count)] = name;
        m_keys[std::size_t(m_count)] = key(QByteArrayView(name.data(), name.size()));
        ++m_count;
    }
}

int ADIFFieldFilter::indexOf(QByteArrayView name, bool ascii) const
{
    if (!ascii) {
        // Compared after decoding and upper-casing, as the reader compares every name: a few
        // letters outside ASCII upper-case to ASCII ones.
        const QString decoded = upperCased(decodeUtf8(name));
        for (int n = 0; n < m_count; ++n)
            if (QStringView(decoded) == m_names[std::size_t(n)])
                return n;
        return -1;
    }
    // For "call" the key is 4 | 'C' << 8 | 'L' << 16 = 0x4C4304. Equal keys imply equal lengths,
    // so the comparison below stays inside the expected name.
    const quint32 k = key(name);
    for (int n = 0; n < m_count; ++n) {
        if (m_keys[std::size_t(n)] != k)
            continue;
        const char *expected = m_names[std::size_t(n)].data();
        qsizetype i = 0;
        while (i < name.size() && asciiUpper(name[i]) == expected[i])
            ++i;
        if (i == name.size())
            return n;
    }
    return -1;
}

std::optional<QStringView> ADIFFields::value(int index, ADIFValueBuffer &buffer) const
{
    // An absent field has begin -1, which raw() would pass to sliced().
    if (!contains(index))
        return std::nullopt;
    return adifValue(raw(index), buffer);
}

bool ADIFFields::hasValue(int index, QStringView expected) const
{
    return contains(index) && adifValueEquals(raw(index), expected);
}

} // namespace quorvel
