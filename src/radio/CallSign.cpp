/*
 * Checks the shape of a call in one pass over the characters, without looking up whether such a
 * call exists.
 */
#include "CallSign.h"

namespace quorvel {

// The two results are written only when the shape fits; on false they keep what the caller put
// there.
bool hasCallCharacters(QStringView token, bool *containsLetter, bool *containsDigit)
{
    // ^[A-Z0-9]+(?:/[A-Z0-9]+)*$ and 3 to 24 characters
    const qsizetype n = token.size();
    if (n < 3 || n > 24)
        return false;
    bool letter = false;
    bool digit = false;
    bool partOpen = false; // the current part has at least one character
    for (QChar c : token) {
        const char16_t u = c.unicode();
        if (u >= u'A' && u <= u'Z') {
            letter = true;
            partOpen = true;
        } else if (u >= u'0' && u <= u'9') {
            digit = true;
            partOpen = true;
        } else if (u == u'/' && partOpen) {
            // Closing the part here makes a second slash in a row fail, as a leading one does.
            partOpen = false;
        } else {
            return false;
        }
    }
    // Still closed at the end means a trailing slash, as in "DL1ABC/".
    if (!partOpen)
        return false;
    *containsLetter = letter;
    *containsDigit = digit;
    return true;
}

bool validCall(QStringView text)
{
    bool letter = false;
    bool digit = false;
    return hasCallCharacters(text, &letter, &digit) && letter && digit;
}

} // namespace quorvel
