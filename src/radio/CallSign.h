#pragma once

#include <QStringView>

namespace quorvel {

// Call shape: A–Z and digits in one or more parts joined by "/", no empty part, 3 to 24
// characters, at least one letter and one digit. Upper case only: callers upper-case first.
bool validCall(QStringView text);

// The call pattern and length rule without the digit requirement (direction words such as
// "POTA" or "NA" after a CQ pass this).
bool hasCallCharacters(QStringView token, bool *containsLetter, bool *containsDigit);

} // namespace quorvel
