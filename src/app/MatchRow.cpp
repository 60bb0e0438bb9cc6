/*
 * Turns the values of a computed match row into cell texts and picks the locator a station is
 * credited with. The report cells count their age from row.at instead of reading a clock, so rows
 * of one refresh agree with each other. Missing values come out as an empty string, a dash or a
 * phrase, depending on the cell.
 */
#include "MatchRow.h"

#include "common/UIStrings.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

namespace quorvel {

qint64 wholeSecondsSince(Timestamp time, Timestamp now)
{
    // A time later than now gives 0 instead of a negative age; 5,900 ms is cut to 5 s.
    return std::max<qint64>(0, std::chrono::duration_cast<std::chrono::seconds>(now - time).count());
}

namespace {

QString reportText(const Report &report, Timestamp now)
{
    const QString snr = report.snr ? QString::number(*report.snr) + QStringLiteral(" dB") : QStringLiteral("–");
    const QString age = QString::number(wholeSecondsSince(report.time, now));
    return snr + dxText(QStringLiteral(" · vor ") + age + QStringLiteral(" s"), QStringLiteral(" · ") + age + QStringLiteral(" s ago"));
}

} // namespace

namespace MatchRowTexts {

QString style(MatchRowStyle style)
{
    switch (style) {
    case MatchRowStyle::white:
        return QStringLiteral("white");
    case MatchRowStyle::gray:
        return QStringLiteral("gray");
    case MatchRowStyle::green:
        return QStringLiteral("green");
    case MatchRowStyle::red:
        return QStringLiteral("red");
    }
    return QString();
}

QString state(const MatchRow &row)
{
    // CQ wins over an ending, should a decode carry both.
    return row.local.isCQ ? QStringLiteral("CQ") : row.local.ending;
}

QString you(const MatchRow &row)
{
    return row.heard ? reportText(row.local, row.at) : QString();
}

QString them(const MatchRow &row)
{
    // A report takes precedence: "Calling you" appears only while there is none, even if the
    // station is addressing us.
    if (row.remote)
        return reportText(*row.remote, row.at);
    return row.local.addressedToMe ? dxText(QStringLiteral("Ruft dich an"), QStringLiteral("Calling you"))
                                   : dxText(QStringLiteral("Keine Gegenmeldung"), QStringLiteral("No reception report"));
}

QString margin(const MatchRow &row)
{
    if (!row.margin)
        return QString();
    // QString::number() brings its own minus, so only the plus is added, and zero gets no sign: 7
    // gives "+7 dB", 0 gives "0 dB".
    return (*row.margin > 0 ? QStringLiteral("+") : QString()) + QString::number(*row.margin) + QStringLiteral(" dB");
}

QString marginExplained(const MatchRow &row)
{
    if (!row.margin)
        return QString();
    // The sign moves into the wording, so -2 reads as 2 dB below; a margin of 0 counts as above.
    const QString dB = QString::number(std::abs(*row.margin)) + QStringLiteral(" dB");
    const QString &mode = row.key.mode;
    if (*row.margin >= 0)
        return dxText(QStringLiteral("Die schwächere Richtung liegt ") + dB + QStringLiteral(" über dem, was ") + mode
                          + QStringLiteral(" dekodieren kann."),
                      QStringLiteral("The weaker direction is ") + dB + QStringLiteral(" above what ") + mode
                          + QStringLiteral(" can decode."));
    return dxText(QStringLiteral("Die schwächere Richtung liegt ") + dB + QStringLiteral(" unter dem, was ") + mode
                      + QStringLiteral(" dekodieren kann."),
                  QStringLiteral("The weaker direction is ") + dB + QStringLiteral(" below what ") + mode
                      + QStringLiteral(" can decode."));
}

QString continent(const MatchRow &row)
{
    // The entity is preferred; the area stands in when a station has no entity. entityName() uses
    // the same order, so both cells describe the same place.
    if (row.dx && row.dx->dx)
        return row.dx->dx->continent;
    if (row.dx && row.dx->area)
        return row.dx->area->continent;
    return QStringLiteral("–");
}

std::optional<QString> entityName(const MatchRow &row)
{
    if (row.dx && row.dx->dx)
        return row.dx->dx->entity.name;
    if (row.dx && row.dx->area)
        return row.dx->area->name;
    return std::nullopt;
}

QString distance(const MatchRow &row, const QLocale &locale)
{
    if (!row.distanceKm)
        return QString();
    // Rounding to an integer first keeps decimals out of the locale's formatting: 1234.5 becomes
    // 1235.
    return locale.toString(qint64(std::llround(*row.distanceKm))) + QStringLiteral(" km");
}

} // namespace MatchRowTexts

std::optional<Maidenhead> stationLocator(const Report *local, const Report *remoteWithinWindow)
{
    const std::optional<Maidenhead> localLocator = local ? local->locator : std::nullopt;
    const std::optional<Maidenhead> remoteLocator = remoteWithinWindow ? remoteWithinWindow->locator : std::nullopt;
    if (!localLocator)
        return remoteLocator;
    // A longer remote code wins only if it begins with the local one: local JO62 with remote
    // JO62QM gives JO62QM, but with remote JN58TD it stays JO62, because that report contradicts
    // the decode.
    if (remoteLocator && remoteLocator->code().size() > localLocator->code().size()
        && remoteLocator->code().startsWith(localLocator->code()))
        return remoteLocator;
    return localLocator;
}

} // namespace quorvel
