#include "BandPlan.h"

#include "TextRules.h"

#include <QJsonValue>

#include <array>
#include <cmath>

namespace quorvel {

namespace {

struct BandRange {
    quint64 lowest;
    quint64 highest;
    QStringView name;
};

constexpr std::array<BandRange, 13> kBandPlan{{
    {1'800'000, 2'000'000, u"160m"},
    {3'500'000, 4'000'000, u"80m"},
    {5'000'000, 5'500'000, u"60m"},
    {7'000'000, 7'300'000, u"40m"},
    {10'100'000, 10'150'000, u"30m"},
    {14'000'000, 14'350'000, u"20m"},
    {18'068'000, 18'168'000, u"17m"},
    {21'000'000, 21'450'000, u"15m"},
    {24'890'000, 24'990'000, u"12m"},
    {28'000'000, 29'700'000, u"10m"},
    {50'000'000, 54'000'000, u"6m"},
    {70'000'000, 71'000'000, u"4m"},
    {144'000'000, 148'000'000, u"2m"},
}};

// 2^64 as a double: every whole double below it fits in an unsigned 64-bit integer.
constexpr double kTwoToThe64 = 18446744073709551616.0;

QString planText(const BandRange &range)
{
    return QString::fromRawData(reinterpret_cast<const QChar *>(range.name.utf16()), range.name.size());
}

} // namespace

std::optional<QString> band(quint64 hertz)
{
    for (const BandRange &range : kBandPlan)
        if (hertz >= range.lowest && hertz <= range.highest)
            return planText(range);
    return std::nullopt;
}

std::optional<QString> spotBand(const QJsonObject &spot)
{
    const QJsonValue b = spot.value(QLatin1String("b"));
    const QJsonValue f = spot.value(QLatin1String("f"));
    return spotBand(b.isString() ? std::optional(b.toString()) : std::nullopt,
                    f.isDouble() ? std::optional(f.toDouble()) : std::nullopt,
                    f.isString() ? std::optional(f.toString()) : std::nullopt);
}

std::optional<QString> spotBand(const std::optional<QString> &b, std::optional<double> fNumber,
                                const std::optional<QString> &fText)
{
    if (b) {
        const QString name = lowerCased(trimmedView(*b));
        // A band of the plan shares the plan's text with every other report and decode of it,
        // so that comparing two of them ends at the first look.
        for (const BandRange &range : kBandPlan)
            if (range.name == name)
                return planText(range);
        if (!name.isEmpty())
            return name;
    }
    if (fNumber) {
        // A whole number is read as its digits; a fraction, a negative value other than zero
        // or a value beyond 64 bits has no decimal integer form and so no band.
        const double hertz = *fNumber;
        if (std::isfinite(hertz) && hertz == std::floor(hertz) && hertz > -1 && hertz < kTwoToThe64)
            return band(hertz <= 0 ? 0 : static_cast<quint64>(hertz));
        return std::nullopt;
    }
    if (fText) {
        if (const auto hertz = parseUnsigned(trimmedView(*fText)))
            return band(*hertz);
    }
    return std::nullopt;
}

} // namespace quorvel
