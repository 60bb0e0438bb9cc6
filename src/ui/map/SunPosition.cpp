/*
 * Computes where the sun stands overhead from the time alone and derives its height and the night
 * area from that point. Both elevation and nightSide start from subsolarPoint and use its latitude
 * as the declination and its longitude as the noon meridian. Angles are degrees in arguments and
 * results, radians inside the trigonometry.
 */
#include "SunPosition.h"

#include "WebMercator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorvel::SunPosition {

namespace {

constexpr double kDegrees = std::numbers::pi / 180.0;
constexpr double kJ2000UnixSeconds = 946728000.0; // 2000-01-01 12:00 UTC
// Near an equinox the terminator runs almost along the meridians; the formula below divides
// by tan(declination), which must not be zero.
constexpr double kSmallestDeclination = 1e-6;

double normalizedDegrees(double degrees)
{
    // fmod keeps the sign of its dividend: −30 stays −30 and becomes 330 here.
    const double d = std::fmod(degrees, 360.0);
    return d < 0 ? d + 360.0 : d;
}

} // namespace

GeoPoint subsolarPoint(Timestamp utc)
{
    const double n = (secondsSinceEpoch(utc) - kJ2000UnixSeconds) / 86400.0;
    const double meanLongitude = normalizedDegrees(280.460 + 0.9856474 * n);
    const double meanAnomaly = normalizedDegrees(357.528 + 0.9856003 * n) * kDegrees;
    const double eclipticLongitude =
        (meanLongitude + 1.915 * std::sin(meanAnomaly) + 0.020 * std::sin(2 * meanAnomaly)) * kDegrees;
    const double obliquity = (23.439 - 0.0000004 * n) * kDegrees;

    const double declination = std::asin(std::sin(obliquity) * std::sin(eclipticLongitude));
    const double rightAscension =
        std::atan2(std::cos(obliquity) * std::sin(eclipticLongitude), std::cos(eclipticLongitude)) / kDegrees;
    const double siderealDegrees = normalizedDegrees(280.46061837 + 360.98564736629 * n);
    // remainder takes off the nearest whole number of turns, giving −180 to 180: right ascension
    // 10 minus sidereal angle 350 is −340, which becomes 20 (east).
    const double longitude = std::remainder(rightAscension - siderealDegrees, 360.0);
    return {declination / kDegrees, longitude};
}

double elevation(const GeoPoint &where, Timestamp utc)
{
    const GeoPoint sun = subsolarPoint(utc);
    const double phi = where.latitude * kDegrees;
    const double delta = sun.latitude * kDegrees;
    const double hourAngle = (where.longitude - sun.longitude) * kDegrees;
    const double sine = std::sin(phi) * std::sin(delta) + std::cos(phi) * std::cos(delta) * std::cos(hourAngle);
    // Rounding can push the sum just past ±1, where asin would give NaN.
    return std::asin(std::clamp(sine, -1.0, 1.0)) / kDegrees;
}

QPolygonF nightSide(Timestamp utc)
{
    const GeoPoint sun = subsolarPoint(utc);
    double declination = sun.latitude * kDegrees;
    if (std::abs(declination) < kSmallestDeclination)
        declination = std::copysign(kSmallestDeclination, declination == 0 ? 1.0 : declination);

    QPolygonF polygon;
    for (int longitude = -180; longitude <= 180; ++longitude) {
        const double hourAngle = (longitude - sun.longitude) * kDegrees;
        // The latitude where the elevation is zero at this hour angle. With declination 23.44 and
        // hour angle 0, −1 / 0.4336 gives about −66.6.
        const double latitude = std::atan(-std::cos(hourAngle) / std::tan(declination)) / kDegrees;
        polygon.append(WebMercator::project({latitude, double(longitude)}));
    }
    // Northern summer: the South Pole is dark, so the night lies below the terminator.
    const double edge = declination > 0 ? WebMercator::kWorldSize : 0.0;
    // The terminator ended in the east, so the eastern corner comes first; swapped corners would
    // make the outline cross itself.
    polygon.append({WebMercator::kWorldSize, edge});
    polygon.append({0.0, edge});
    return polygon;
}

} // namespace quorvel::SunPosition
