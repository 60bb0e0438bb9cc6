/*
 * Judges one reception report by a chain of checks that ends at the first failure, so the
 * rejection names the earliest rule broken: object, sender, receiver, band, mode, time. The
 * payload overload only reads the fields and hands them to the other overload, which does the
 * judging. Signal value and locator come last and are optional: without them the report is still
 * accepted. Between calls nothing is kept but two shared mode texts.
 */
#include "SpotIntake.h"

#include "radio/BandPlan.h"
#include "radio/CallSign.h"
#include "radio/Maidenhead.h"
#include "radio/TextRules.h"

#include <cmath>
#include <limits>

namespace quorvel {

namespace {

constexpr Milliseconds kMaxAge = std::chrono::seconds(600);
constexpr Milliseconds kMaxAhead = std::chrono::seconds(5);

// The text upper-cased; reports are almost always upper-case ASCII already, and then the text
// itself is shared instead of copied.
QString upperCasedShared(const QString &text)
{
    // A single lower-case letter or non-ASCII character sends the whole text to upperCased.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80 || (u >= u'a' && u <= u'z'))
            return upperCased(text);
    }
    return text;
}

// Whether text upper-cased equals upper, without building the upper-cased copy for ASCII.
bool equalsUpperCased(QStringView text, QStringView upper)
{
    if (text.size() != upper.size())
        return upperCased(text) == upper; // "ß" becomes "SS": lengths may differ
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u >= 0x80)
            return upperCased(text) == upper;
        // Lower-case ASCII letters lie 32 above their capitals: 'd' (100) becomes 'D' (68). Only
        // text is converted, so upper must already be upper case to match.
        if ((u >= u'a' && u <= u'z' ? char16_t(u - 32) : u) != upper[i].unicode())
            return false;
    }
    return true;
}

// The whole dB value of the report; a value no int can hold is no report at all.
std::optional<int> snrOf(const SpotFields &spot)
{
    const std::optional<double> &rp = spot.rp;
    if (!rp || !std::isfinite(*rp))
        return std::nullopt;
    // Truncation goes toward zero, so -12.7 gives -12. The range test must precede the cast,
    // because converting a double outside int's range is undefined behaviour.
    const double whole = std::trunc(*rp);
    if (whole < double(std::numeric_limits<int>::min()) || whole > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(whole);
}

} // namespace

QString spotRejectionText(SpotRejection rejection)
{
    switch (rejection) {
    case SpotRejection::NotAnObject:
        return QStringLiteral("payload is not a JSON object");
    case SpotRejection::OtherSender:
        return QStringLiteral("sender \"sc\" is not the own call");
    case SpotRejection::InvalidReceiver:
        return QStringLiteral("receiver \"rc\" is not a valid callsign");
    case SpotRejection::NoBand:
        return QStringLiteral("no band in \"b\" or \"f\"");
    case SpotRejection::NoMode:
        return QStringLiteral("no mode in \"md\"");
    case SpotRejection::NoTime:
        return QStringLiteral("no time in \"t_tx\" or \"t\"");
    case SpotRejection::TooOld:
        return QStringLiteral("older than 600 s");
    case SpotRejection::InFuture:
        return QStringLiteral("more than 5 s in the future");
    }
    // Reached only by a value that is none of the enumerators. The switch has no default, which
    // lets compilers warn when a new reason lacks its text.
    return {};
}

Expected<AcceptedSpot, SpotRejection> intakeSpot(QByteArrayView payload, QStringView ownCall, Timestamp now)
{
    return intakeSpot(readSpotPayload(payload), ownCall, now);
}

Expected<AcceptedSpot, SpotRejection> intakeSpot(const std::optional<SpotFields> &spot, QStringView ownCall,
                                                 Timestamp now)
{
    if (!spot)
        return SpotRejection::NotAnObject;

    const std::optional<QString> &sender = spot->sc;
    if (!sender || !equalsUpperCased(*sender, ownCall))
        return SpotRejection::OtherSender;

    const std::optional<QString> &receiver = spot->rc;
    if (!receiver)
        return SpotRejection::InvalidReceiver;
    QString call = upperCasedShared(*receiver);
    if (!validCall(call))
        return SpotRejection::InvalidReceiver;

    std::optional<QString> band = spotBand(spot->b, spot->fNumber, spot->fText);
    if (!band)
        return SpotRejection::NoBand;

    const std::optional<QString> &modeText = spot->md;
    QString mode;
    if (modeText) {
        const QStringView trimmedMode = trimmedView(*modeText);
        // Equal sizes mean trimming removed nothing, so the original string can be shared instead
        // of building a new one from the view.
        mode = trimmedMode.size() == modeText->size() ? upperCasedShared(*modeText) : upperCased(trimmedMode);
    }
    // A missing "md" leaves mode empty too, so this one test covers both missing and blank.
    if (mode.isEmpty())
        return SpotRejection::NoMode;
    // The common modes share one text each, as the bands of the plan do.
    static const QString kFT8 = QStringLiteral("FT8");
    static const QString kFT4 = QStringLiteral("FT4");
    if (mode == kFT8)
        mode = kFT8;
    else if (mode == kFT4)
        mode = kFT4;

    // "t" is a fallback for an absent "t_tx" only; a "t_tx" that turns out too old is not retried
    // with "t".
    const std::optional<double> seconds = spot->tTx ? spot->tTx : spot->t;
    if (!seconds || !std::isfinite(*seconds))
        return SpotRejection::NoTime;
    // Coarse check first, so that absurd values never reach the millisecond conversion.
    const double ahead = *seconds - secondsSinceEpoch(now);
    // An hour is far wider than either real limit, so this turns away nothing the exact checks
    // below would accept.
    if (ahead > 3600)
        return SpotRejection::InFuture;
    if (ahead < -3600)
        return SpotRejection::TooOld;
    const Timestamp time = timestampFromSeconds(*seconds);
    // Both limits are inclusive: a report exactly 5 s ahead or exactly 600 s old still passes.
    if (time - now > kMaxAhead)
        return SpotRejection::InFuture;
    if (now - time > kMaxAge)
        return SpotRejection::TooOld;

    std::optional<Maidenhead> locator;
    if (spot->rl)
        locator = Maidenhead::parse(*spot->rl);

    return AcceptedSpot{Key{std::move(call), std::move(*band), std::move(mode)},
                        Report{.time = time, .snr = snrOf(*spot), .locator = std::move(locator)}};
}

} // namespace quorvel
