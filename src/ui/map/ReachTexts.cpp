/*
 * Supplies the wording and colours of the reach map: chooser and legend names, the summary line
 * and the tooltip of a dot. Most texts are given as a German and English pair to dxText(), while
 * the SNR ranges are the same in both. Colours and range names go by the same step number, so the
 * two have to be changed together. The small helpers at the top format numbers and ages for the
 * summary and the tooltips.
 */
#include "ReachTexts.h"

#include "MapTexts.h"

#include "common/UIStrings.h"

#include <chrono>
#include <cmath>

namespace quorvel::ReachTexts {

namespace {

// A ColorBrewer diverging scale: cool for weak signals, warm for strong ones, each step apart
// for colour-blind eyes too; the strongest is darker than the red of the own marker.
const QColor kSteps[kSnrSteps] = {
    QColor(0x31, 0x36, 0x95), QColor(0x45, 0x95, 0xc4), QColor(0x5a, 0xb4, 0x4f), QColor(0xfd, 0xae, 0x61),
    QColor(0xa5, 0x00, 0x26),
};
const QColor kNoSnr(0x9a, 0x9a, 0x9a);

// The sign is written separately and the digits come from the negated value, so −12 does not also
// get the hyphen that QString::number() would put there.
QString minus(int value)
{
    // The typographic minus, as the legend reads best.
    return value < 0 ? QStringLiteral("−") + QString::number(-value) : QString::number(value);
}

QString median(double value)
{
    // Half a dB shows as such; whole ones without a fraction.
    if (value == std::floor(value))
        return minus(int(value));
    // The absolute value is formatted so that only the typographic minus appears.
    const QString text = QString::number(std::abs(value), 'f', 1);
    return value < 0 ? QStringLiteral("−") + text : text;
}

QString age(Milliseconds age)
{
    // A report time slightly ahead of the clock would give a negative age; it is shown as 0 s.
    const qint64 seconds = std::max<qint64>(0, std::chrono::duration_cast<std::chrono::seconds>(age).count());
    if (seconds < 60)
        return dxText(QStringLiteral("vor %1 s"), QStringLiteral("%1 s ago")).arg(seconds);
    // Integer division drops the started minute: 59 seconds stay "59 s", and 119 seconds become 1
    // min.
    return dxText(QStringLiteral("vor %1 min"), QStringLiteral("%1 min ago")).arg(seconds / 60);
}

} // namespace

QColor stepColour(int step)
{
    // A step outside the scale, such as one for a missing SNR, gets the neutral grey instead of
    // reading past the array.
    return step >= 0 && step < kSnrSteps ? kSteps[step] : kNoSnr;
}

QString stepName(int step)
{
    // The ranges adjoin in whole decibels without gaps: −15 belongs to step 1 and −14 to step 2.
    // Any other number gives the text for a missing SNR.
    switch (step) {
    case 0:
        return QStringLiteral("≤ −20 dB");
    case 1:
        return QStringLiteral("−19 … −15 dB");
    case 2:
        return QStringLiteral("−14 … −10 dB");
    case 3:
        return QStringLiteral("−9 … −5 dB");
    case 4:
        return QStringLiteral("≥ −4 dB");
    default:
        return dxText(QStringLiteral("ohne SNR"), QStringLiteral("no SNR"));
    }
}

QString title()
{
    return dxText(QStringLiteral("Reichweite – wer dich hört"), QStringLiteral("Reach – who hears you"));
}

QString allBands()
{
    return dxText(QStringLiteral("Alle Bänder"), QStringLiteral("All bands"));
}

QString allModes()
{
    return dxText(QStringLiteral("Alle Betriebsarten"), QStringLiteral("All modes"));
}

QString bandChooserName()
{
    return dxText(QStringLiteral("Band der Karte"), QStringLiteral("Band of the map"));
}

QString modeChooserName()
{
    return dxText(QStringLiteral("Betriebsart der Karte"), QStringLiteral("Mode of the map"));
}

QString legendName()
{
    return dxText(QStringLiteral("Legende: SNR, mit dem man dich hört"), QStringLiteral("Legend: SNR they hear you with"));
}

QString ringedName()
{
    return dxText(QStringLiteral("Ring: du hörst sie auch"), QStringLiteral("Ring: you hear them too"));
}

QString summaryName()
{
    return dxText(QStringLiteral("Zusammenfassung"), QStringLiteral("Summary"));
}

QString summary(const Reach &reach, const QLocale &locale)
{
    const ReachSummary &s = reach.summary;
    QStringList parts;
    // Only exactly 1 takes the singular, so an empty map reads "0 stations".
    parts.append(dxText(s.stations == 1 ? QStringLiteral("%1 Station") : QStringLiteral("%1 Stationen"),
                        s.stations == 1 ? QStringLiteral("%1 station") : QStringLiteral("%1 stations"))
                     .arg(s.stations));
    parts.append(dxText(s.entities == 1 ? QStringLiteral("%1 Gebiet") : QStringLiteral("%1 Gebiete"),
                        s.entities == 1 ? QStringLiteral("%1 entity") : QStringLiteral("%1 entities"))
                     .arg(s.entities));
    // Parts without a value are left out, so the line may consist of the two counts alone. The
    // index has to fit the present order of reach.stations, and the station it names must have a
    // path, which is read here without a check.
    if (s.farthest) {
        const ReachStation &far = reach.stations.at(*s.farthest);
        QString text = dxText(QStringLiteral("am weitesten: "), QStringLiteral("farthest: ")) + far.key.call
            + QStringLiteral(", ") + MapTexts::kilometres(far.path->km, locale) + QStringLiteral(" km");
        // The remainder keeps a rounded-up bearing within the circle: 359.6 rounds to 360 and is
        // shown as 0°.
        if (far.path->bearing)
            text += QStringLiteral(", ") + QString::number(int(std::lround(*far.path->bearing)) % 360) + u'°';
        parts.append(text);
    }
    if (s.medianSnr)
        parts.append(dxText(QStringLiteral("Median-SNR "), QStringLiteral("median SNR ")) + median(*s.medianSnr)
                     + QStringLiteral(" dB"));
    return parts.join(QStringLiteral(" · "));
}

QString toolTip(const ReachStation &station, const QLocale &locale)
{
    // The first line says who the station is, with the entity only when its name is known; the
    // facts follow on a second line.
    QString head = station.key.call + QStringLiteral(" (") + station.locator.code() + u')';
    if (!station.entity.name.isEmpty())
        head += QStringLiteral(" · ") + station.entity.name;
    QStringList facts;
    // Step −1 is outside the scale on purpose and yields the same "no SNR" wording as the default
    // case.
    facts.append(station.snr ? minus(*station.snr) + QStringLiteral(" dB") : stepName(-1));
    // Distance and bearing depend on a path, and the bearing may be missing even when there is
    // one, so each is added only when present.
    if (station.path) {
        facts.append(MapTexts::kilometres(station.path->km, locale) + QStringLiteral(" km"));
        if (station.path->bearing)
            facts.append(QString::number(int(std::lround(*station.path->bearing)) % 360) + u'°');
    }
    facts.append(station.key.band + u' ' + station.key.mode);
    facts.append(age(station.age));
    return head + u'\n' + facts.join(QStringLiteral(" · "));
}

} // namespace quorvel::ReachTexts
