#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

namespace quorvel {

// An ADIF value as the reader hands it on: the field's bytes decoded as UTF-8 (invalid sequences
// become U+FFFD), trimmed of white space and line breaks, upper-cased. Log values are short ASCII
// nearly always, and those take a fast path that gives the same text.
QString adifValue(QByteArrayView raw);
// The same written into buffer, which a reader of many records reuses: no allocation for the
// short ASCII values of a log. The view refers to buffer.
using ADIFValueBuffer = QVarLengthArray<char16_t, 64>;
QStringView adifValue(QByteArrayView raw, ADIFValueBuffer &buffer);
// Whether adifValue(raw) is expected, without building it.
bool adifValueEquals(QByteArrayView raw, QStringView expected);

} // namespace quorvel
