// Decoded message texts (any text a WSJT-X instance forwards) and Maidenhead locators from
// messages, reports and the settings. Input: message, own call, two locators, separated by
// line feeds.

#include "FuzzCheck.h"

#include "radio/CallSign.h"
#include "radio/Maidenhead.h"
#include "radio/MessageText.h"
#include "radio/TextRules.h"

#include <cmath>

using namespace quorvel;
using namespace quorvel::fuzz;

namespace {

// Takes a locator that parse() has already accepted, so every check here concerns what parsing
// produced, not whether the text was valid.
void checkLocator(const Maidenhead &m)
{
    const QString &code = m.code();
    FUZZ_CHECK(code.size() == 4 || code.size() == 6 || code.size() == 8);
    FUZZ_CHECK(m.latitude() > -90 && m.latitude() < 90 && m.longitude() > -180 && m.longitude() < 180);
    FUZZ_CHECK(hasGridShape(m.square()));
    // The stored code must be a form that parses back to an equal locator.
    const auto again = Maidenhead::parse(code);
    FUZZ_CHECK(again && *again == m);
    // The distance to itself must be exactly 0, with no rounding slack, and the bearing is empty
    // because no direction exists.
    const auto self = m.path(m);
    FUZZ_CHECK(self.km == 0 && !self.bearing);
}

// Distance must not depend on direction, apart from floating-point rounding, hence the 1e-6 km
// slack. On a sphere of radius 6371 km half the circumference is about 20015.1 km, just inside the
// limit.
void checkPath(const Maidenhead &a, const Maidenhead &b)
{
    const auto there = a.path(b);
    const auto back = b.path(a);
    // Half the earth's circumference is the longest great-circle distance.
    FUZZ_CHECK(there.km >= 0 && there.km <= 20016 && std::abs(there.km - back.km) < 1e-6);
    if (there.bearing)
        FUZZ_CHECK(*there.bearing >= 0 && *there.bearing < 360);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    silenceLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // There is always at least one piece, so pieces[0] is valid even for empty input. The fourth
    // keeps any further line feeds: "A\nB\nC\nD\nE" ends with "D\nE".
    const auto pieces = parts(bytes(data, size), '\n', 4);
    const QString text = decodeUtf8(pieces[0]);
    // The default call applies only when the input has no line feed; an empty second line gives an
    // empty own call.
    const QString ownCall = pieces.size() > 1 ? upperCased(trimmed(decodeUtf8(pieces[1]))) : QStringLiteral("DL1ABC");

    const MessageAnalysis analysis = analyseMessage(text);
    FUZZ_CHECK(analysis.sender == sender(text));
    if (analysis.sender) {
        FUZZ_CHECK(validCall(*analysis.sender) && upperCased(*analysis.sender) == *analysis.sender);
        FUZZ_CHECK(!hasGridShape(*analysis.sender));
    }
    FUZZ_CHECK(analysis.ending.isEmpty() || analysis.ending == u"RRR" || analysis.ending == u"73"
               || analysis.ending == u"RR73");
    FUZZ_CHECK(!(analysis.isPOTA || analysis.isSOTA) || analysis.isCQ);
    FUZZ_CHECK(!analysis.cqQualifier || analysis.isCQ);
    if (analysis.locator) {
        FUZZ_CHECK(analysis.sender);
        checkLocator(*analysis.locator);
    }
    // The analysis works on the upper-cased text, so the case of the input never matters.
    const MessageAnalysis upper = analyseMessage(upperCased(text));
    FUZZ_CHECK(upper.sender == analysis.sender && upper.isCQ == analysis.isCQ && upper.locator == analysis.locator
               && upper.ending == analysis.ending);
    // The result is not checked; the call runs only so that a crash inside it shows up.
    addressedToMe(text, ownCall);

    std::optional<Maidenhead> locators[2];
    for (int i = 0; i < 2; ++i) {
        // With three pieces only locators[0] is tried, as 3 > 2 + 0 but not 3 > 2 + 1.
        if (pieces.size() > 2 + i) {
            locators[i] = Maidenhead::parse(decodeUtf8(pieces[2 + i]));
            if (locators[i])
                checkLocator(*locators[i]);
        }
    }
    if (locators[0] && locators[1])
        checkPath(*locators[0], *locators[1]);

    for (const QStringView word : splitWhiteSpace(text)) {
        const QString upperWord = upperCased(word);
        if (validCall(upperWord)) {
            bool letter = false, digit = false;
            // hasCallCharacters must run first, since it fills the two flags read after it.
            FUZZ_CHECK(hasCallCharacters(upperWord, &letter, &digit) && letter && digit);
        }
        if (const auto number = parseDecimal(word))
            FUZZ_CHECK(std::isfinite(*number));
    }
    return 0;
}
