#pragma once

#include "Maidenhead.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace quorvel {

// What the matching needs to know about one decoded FT8/FT4 message text. All functions work
// on the text alone, never fail, and give no value (or false) where nothing applies.

// The station that sent the message, upper case: the second word of an ordinary exchange or
// the word after the direction word of a directed CQ. Words are split at blanks only.
std::optional<QString> sender(QStringView text);

// Whether the first word, with "<" and ">" stripped from its ends and upper-cased, is the
// operator's own call (which is stored trimmed and upper-cased).
bool addressedToMe(QStringView text, QStringView ownCall);

// The derived properties of a message text, computed with a single upper-casing.
struct MessageAnalysis {
    std::optional<QString> sender;
    bool isCQ = false;
    std::optional<QString> cqQualifier; // the word after CQ: a direction word or the caller
    bool isPOTA = false;
    bool isSOTA = false;
    QString ending;                     // "RRR", "73", "RR73" or empty
    std::optional<Maidenhead> locator;  // the grid right after the sender at the end
};

MessageAnalysis analyseMessage(QStringView text);

} // namespace quorvel
