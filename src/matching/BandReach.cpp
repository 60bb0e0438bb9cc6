#include "BandReach.h"

#include "TextOrder.h"

#include <algorithm>

namespace quorvel {

namespace {

// The wavelength of a band name in centimetres ("20m" 2000, "70cm" 70); 0 when unreadable.
int wavelengthCm(const QString &band)
{
    qsizetype digits = 0;
    while (digits < band.size() && band[digits].isDigit())
        ++digits;
    const int number = QStringView(band).left(digits).toInt();
    const QStringView unit = QStringView(band).mid(digits);
    if (unit == u"m")
        return number * 100;
    if (unit == u"cm")
        return number;
    return 0;
}

} // namespace

QList<BandReach> bandReach(const QHash<Key, Report> &remote, Timestamp now, Milliseconds window,
                           Milliseconds tolerance)
{
    const auto counts = [&](const Report &report) {
        return now - report.time <= window && report.time - now <= tolerance;
    };
    // Almost always one mode: the check for the same station in another mode costs nothing then.
    QList<QString> modes;
    for (auto it = remote.cbegin(); it != remote.cend(); ++it)
        if (!modes.contains(it.key().mode))
            modes.append(it.key().mode);

    QList<BandReach> reach;
    for (auto it = remote.cbegin(); it != remote.cend(); ++it) {
        if (!counts(*it))
            continue;
        const Key &key = it.key();
        bool countedInAnotherMode = false;
        for (const QString &mode : std::as_const(modes)) {
            if (mode == key.mode || !codePointLess(mode, key.mode))
                continue;
            const auto other = remote.constFind(Key{key.call, key.band, mode});
            if (other != remote.cend() && counts(*other)) {
                countedInAnotherMode = true;
                break;
            }
        }
        if (countedInAnotherMode)
            continue;
        const auto band = std::find_if(reach.begin(), reach.end(), [&key](const BandReach &b) { return b.band == key.band; });
        if (band == reach.end())
            reach.append(BandReach{key.band, 1});
        else
            ++band->stations;
    }
    std::sort(reach.begin(), reach.end(), [](const BandReach &a, const BandReach &b) {
        if (a.stations != b.stations)
            return a.stations > b.stations;
        const int wa = wavelengthCm(a.band);
        const int wb = wavelengthCm(b.band);
        if (wa != wb)
            return wa > wb;
        return codePointLess(a.band, b.band);
    });
    return reach;
}

} // namespace quorvel
