#pragma once

#include "radio/Maidenhead.h"

#include <QLocale>
#include <QString>

#include <optional>

namespace quorvel::MapTexts {

// "≈ 1.234" with the locale's digit grouping: the distance rounded to whole kilometres.
QString kilometres(double km, const QLocale &locale);
// " · 123°" (the bearing rounded to a whole degree, 359.6 shows as 0), or empty without one.
QString bearing(const std::optional<double> &bearing);

// "DL1ABC (JO62QM) → K1ABC (FN42AB) · ≈ 6.000 km · 291°". An empty active call leaves the
// title beginning with " (".
QString pathTitle(const QString &activeCall, const Maidenhead &own, const QString &stationCall,
                  const Maidenhead &station, const QLocale &locale = QLocale());

// A marker's title: "K1ABC · FN42AB".
QString markerTitle(const QString &call, const Maidenhead &locator);

// The following texts are in the interface language of the moment they are made.
QString locatorCentre(); // every locator marker's subtitle
// The other way round the earth, which operators with beams turn to: "Long path: 111° · ≈
// 34.000 km". Nothing when the short path has no bearing (same place or antipodes).
std::optional<QString> longPath(const GreatCirclePath &shortPath, const QLocale &locale = QLocale());
QString attribution();   // shown whenever online tiles are drawn
QString tilesRefused();  // under the map when the tile address is not https
QString noticeName();    // that line's accessible name
QString mapName();       // the map view's accessible name
QString longPathName();  // the accessible name of the long-path line

} // namespace quorvel::MapTexts
