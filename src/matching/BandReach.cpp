#include "BandReach.h"

#include "TextOrder.h"

#include <QSet>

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
    const auto fresh = [&](const Report &report) {
        return now - report.time <= window && report.time - now <= tolerance;
    };
    // One pass that counts every report; the producers share their band texts, so most
    // comparisons end at the data pointer.
    QList<BandReach> reach;
    const auto countFor = [&reach](const QString &band) -> int & {
        for (BandReach &counted : reach)
            if (counted.band.constData() == band.constData() || counted.band == band)
                return counted.stations;
        reach.append(BandReach{band, 0});
        return reach.last().stations;
    };
    const QString *firstMode = nullptr;
    bool severalModes = false;
    for (auto it = remote.cbegin(); it != remote.cend(); ++it) {
        if (!fresh(*it))
            continue;
        const Key &key = it.key();
        if (!firstMode)
            firstMode = &key.mode;
        else if (!severalModes && *firstMode != key.mode)
            severalModes = true;
        ++countFor(key.band);
    }
    // Rarely, reports in more than one mode: a station reported in two modes on a band counts once.
    if (severalModes) {
        QSet<QString> seen;
        for (auto it = remote.cbegin(); it != remote.cend(); ++it) {
            if (!fresh(*it))
                continue;
            const QString station = it.key().call + u'|' + it.key().band;
            if (seen.contains(station))
                --countFor(it.key().band);
            else
                seen.insert(station);
        }
    }
    orderBandReach(reach);
    return reach;
}

void orderBandReach(QList<BandReach> &reach)
{
    std::sort(reach.begin(), reach.end(), [](const BandReach &a, const BandReach &b) {
        if (a.stations != b.stations)
            return a.stations > b.stations;
        const int wa = wavelengthCm(a.band);
        const int wb = wavelengthCm(b.band);
        if (wa != wb)
            return wa > wb;
        return codePointLess(a.band, b.band);
    });
}

} // namespace quorvel
