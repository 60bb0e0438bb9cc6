#pragma once

#include <QString>

class QFont;

namespace quorvel {

// A counter that moves on ("20m 41" to "20m 42") keeps the room it takes when every digit of
// its font is as wide: then its text need not be measured again, which costs more than
// painting it.

// Whether every digit of the font is as wide as the 0.
bool digitsAllAsWide(const QFont &font);
// The text with every digit read as 0: two texts that take the same room in such a font.
QString digitShape(QString text);

} // namespace quorvel
