#include "StationDetail.h"

#include <cmath>
#include <numbers>

namespace quorvel {

namespace {

// The mean earth radius the locator distances use.
constexpr double kEarthCircumferenceKm = 2 * std::numbers::pi * 6371.0088;

} // namespace

GreatCirclePath longPathOf(const GreatCirclePath &shortPath)
{
    GreatCirclePath longPath;
    longPath.km = kEarthCircumferenceKm - shortPath.km;
    if (shortPath.bearing)
        longPath.bearing = std::fmod(*shortPath.bearing + 180.0, 360.0);
    return longPath;
}

} // namespace quorvel
