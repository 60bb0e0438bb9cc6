#include "TextOrder.h"

#include <algorithm>

namespace quorvel {

namespace {

// Moves surrogates above U+E000..U+FFFF so that unit order equals code-point order; the
// result only matters at the first unit where the two texts differ.
char16_t codePointRank(char16_t unit)
{
    if (unit >= 0xE000)
        return char16_t(unit - 0x800);
    if (unit >= 0xD800)
        return char16_t(unit + 0x2000);
    return unit;
}

} // namespace

bool codePointLess(QStringView a, QStringView b)
{
    const auto length = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x != y)
            return codePointRank(x) < codePointRank(y);
    }
    return a.size() < b.size();
}

} // namespace quorvel
