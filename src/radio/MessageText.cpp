/*
 * Reads sender, addressee and other properties from the position and shape of the words in a
 * message. sender and analyseMessage both upper-case the text and share senderOfUpper, so they
 * agree on who sent it; analyseMessage then ties the closing word and the locator to that sender.
 */
#include "MessageText.h"

#include "CallSign.h"
#include "TextRules.h"

namespace quorvel {

namespace {

bool isAddressingWord(QStringView word)
{
    return word == u"CQ" || word == u"QRZ" || word == u"DE";
}

bool isClosingWord(QStringView word)
{
    return word == u"RRR" || word == u"73" || word == u"RR73";
}

// The sender rules on a text that is already upper case.
std::optional<QStringView> senderOfUpper(QStringView upper)
{
    // The result is a view into upper, so callers keep that text alive and copy what they return.
    const Words words = splitBlanks(upper);
    if (words.size() < 2)
        return std::nullopt;

    qsizetype candidate = 1;
    if (words[0] == u"CQ") {
        bool letter = false;
        bool digit = false;
        // "CQ DL1ABC JO62" takes word 1 and "CQ POTA DL1ABC" word 2. Words such as "DX" (too
        // short) or "145" (no letter) fail the test and also lead to word 2.
        if (hasCallCharacters(words[1], &letter, &digit) && letter) {
            candidate = digit ? 1 : 2; // without a digit it is a direction word
        } else {
            if (words.size() == 2)
                return std::nullopt;
            candidate = 2;
        }
    }
    if (candidate >= words.size())
        return std::nullopt;

    const QStringView c = words[candidate];
    // RR73 and squares such as JO62 have letters and digits and pass validCall, so they are ruled
    // out by name and by shape.
    if (c.contains(u'<') || c.contains(u'>') || !validCall(c) || c == u"RR73" || hasGridShape(c))
        return std::nullopt;

    // The first word must be plausible too, or free text with a call in second place would yield a
    // sender.
    const QStringView first = words[0];
    if (!(isAddressingWord(first) || validCall(first) || first.startsWith(u'<')))
        return std::nullopt;
    return c;
}

} // namespace

std::optional<QString> sender(QStringView text)
{
    const QString upper = upperCased(text);
    if (const auto c = senderOfUpper(upper))
        return c->toString();
    return std::nullopt;
}

bool addressedToMe(QStringView text, QStringView ownCall)
{
    const Words words = splitWhiteSpace(text);
    if (words.isEmpty())
        return false;
    QStringView first = words[0];
    // Makes a bracketed call such as "<DL1ABC>" compare equal to the plain one.
    while (!first.isEmpty() && (first.front() == u'<' || first.front() == u'>'))
        first = first.sliced(1);
    while (!first.isEmpty() && (first.back() == u'<' || first.back() == u'>'))
        first.chop(1);
    return upperCased(first) == ownCall;
}

MessageAnalysis analyseMessage(QStringView text)
{
    MessageAnalysis result;
    const QString upper = upperCased(text);
    const Words words = splitWhiteSpace(upper);
    const std::optional<QStringView> from = senderOfUpper(upper);
    if (from)
        result.sender = from->toString();

    result.isCQ = !words.isEmpty() && words[0] == u"CQ";
    if (result.isCQ && words.size() >= 2) {
        result.cqQualifier = words[1].toString();
        result.isPOTA = words[1] == u"POTA";
        result.isSOTA = words[1] == u"SOTA";
    }

    // Exactly three words: a closing word counts only right after the two calls.
    if (!result.isCQ && words.size() == 3 && from && isClosingWord(words[2]))
        result.ending = words[2].toString();

    // RR73 is itself a well-formed square, so it would parse as a place if not excluded.
    if (from && words.size() > 2 && words[words.size() - 2] == *from && words.back() != u"RR73")
        result.locator = Maidenhead::parse(words.back());
    return result;
}

} // namespace quorvel
