#pragma once

#include <QStringView>

namespace quorvel {

// Whether a sorts before b by Unicode code points. QString's own operator< compares UTF-16
// units, which puts characters beyond U+FFFF before U+E000..U+FFFF.
bool codePointLess(QStringView a, QStringView b);

} // namespace quorvel
