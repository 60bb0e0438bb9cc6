/*
 * Puts together the map's visible and accessible wording. Distances and whole degrees are each
 * turned into text by one helper that the path title and the long-path line share, so both round
 * alike. Fixed phrases carry a German and an English form and go through dxText on each call.
 */
#include "MapTexts.h"

#include "common/UIStrings.h"

#include <cmath>
#include <numbers>

namespace quorvel::MapTexts {

namespace {

// With the same mean earth radius that Maidenhead::path measures with.
constexpr double kEarthCircumferenceKm = 2 * std::numbers::pi * 6371.0088;

// The remainder comes after the rounding, because rounding can itself reach 360.
int wholeDegrees(double bearing)
{
    return int(std::lround(bearing)) % 360;
}

} // namespace

QString kilometres(double km, const QLocale &locale)
{
    // Rounded to an integer first, so the locale formats it without decimals.
    return QStringLiteral("≈ ") + locale.toString(qint64(std::llround(km)));
}

// The separator belongs to this piece, so a title without a bearing ends right after the distance.
QString bearing(const std::optional<double> &bearing)
{
    if (!bearing)
        return QString();
    return QStringLiteral(" · ") + QString::number(wholeDegrees(*bearing)) + QStringLiteral("°");
}

QString pathTitle(const QString &activeCall, const Maidenhead &own, const QString &stationCall,
                  const Maidenhead &station, const QLocale &locale)
{
    const GreatCirclePath path = own.path(station);
    return activeCall + QStringLiteral(" (") + own.code() + QStringLiteral(") → ") + stationCall + QStringLiteral(" (")
        + station.code() + QStringLiteral(") · ") + kilometres(path.km, locale) + QStringLiteral(" km")
        + bearing(path.bearing);
}

QString markerTitle(const QString &call, const Maidenhead &locator)
{
    return call + QStringLiteral(" · ") + locator.code();
}

QString locatorCentre()
{
    return dxText(QStringLiteral("Mitte des Locatorfelds"), QStringLiteral("Locator square centre"));
}

std::optional<QString> longPath(const GreatCirclePath &shortPath, const QLocale &locale)
{
    if (!shortPath.bearing)
        return std::nullopt;
    // The opposite direction, brought back below 360: 291 + 180 = 471 becomes 111. The distance is
    // the rest of the full circle of about 40 030 km, so a short path of 6 000 km leaves about 34
    // 030 km.
    const double bearing = std::fmod(*shortPath.bearing + 180.0, 360.0);
    return dxText(QStringLiteral("Langer Weg: "), QStringLiteral("Long path: ")) + QString::number(wholeDegrees(bearing))
        + QStringLiteral("° · ") + kilometres(kEarthCircumferenceKm - shortPath.km, locale) + QStringLiteral(" km");
}

QString attribution()
{
    return dxText(QStringLiteral("© OpenStreetMap-Mitwirkende"), QStringLiteral("© OpenStreetMap contributors"));
}

QString mapName()
{
    return dxText(QStringLiteral("Karte"), QStringLiteral("Map"));
}

QString tilesRefused()
{
    return dxText(QStringLiteral("Keine Kartenbilder: Die Kachel-Adresse (mapTileURL) muss mit https:// beginnen."),
                  QStringLiteral("No map pictures: the tile address (mapTileURL) must begin with https://."));
}

QString noticeName()
{
    return dxText(QStringLiteral("Hinweis zur Karte"), QStringLiteral("Map notice"));
}

QString longPathName()
{
    return dxText(QStringLiteral("Langer Weg"), QStringLiteral("Long path"));
}

} // namespace quorvel::MapTexts
