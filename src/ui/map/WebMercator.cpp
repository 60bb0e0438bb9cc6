/*
 * Converts between degrees and the map's square world plane and gives the scale at a latitude;
 * project and unproject undo each other within the latitude limit.
 */
#include "WebMercator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorvel::WebMercator {

namespace {

constexpr double kDegrees = std::numbers::pi / 180.0;

} // namespace

QPointF project(const GeoPoint &point)
{
    const double latitude = std::clamp(point.latitude, -kMaxLatitude, kMaxLatitude) * kDegrees;
    const double x = (point.longitude + 180.0) / 360.0 * kWorldSize;
    const double y = (0.5 - std::log(std::tan(std::numbers::pi / 4 + latitude / 2)) / (2 * std::numbers::pi)) * kWorldSize;
    return {x, y};
}

GeoPoint unproject(const QPointF &projected)
{
    const double longitude = projected.x() / kWorldSize * 360.0 - 180.0;
    // Runs from π at the top edge (y = 0) through 0 at the equator to −π at the bottom; sinh and
    // atan then undo project's logarithm of the tangent.
    const double n = std::numbers::pi * (1.0 - 2.0 * projected.y() / kWorldSize);
    const double latitude = std::atan(std::sinh(n)) / kDegrees;
    return {latitude, longitude};
}

double unitsPerMeter(double latitude)
{
    const double cosine = std::max(std::cos(std::clamp(latitude, -kMaxLatitude, kMaxLatitude) * kDegrees), 1e-9);
    return kWorldSize / (2 * std::numbers::pi * kEarthRadiusMeters * cosine);
}

double unwrappedNear(double x, double referenceX)
{
    // Example: x = 10 with a reference of kWorldSize − 10 rounds to −1 world, giving kWorldSize +
    // 10.
    return x - kWorldSize * std::round((x - referenceX) / kWorldSize);
}

} // namespace quorvel::WebMercator
