#pragma once

#include "radio/GeoPoint.h"
#include "radio/Time.h"

#include <QPolygonF>

namespace quorvel::SunPosition {

// Where the sun stands overhead at a moment (UTC), by the low-precision formulas of the
// Astronomical Almanac (good to about a hundredth of a degree, plenty for a grayline).
GeoPoint subsolarPoint(Timestamp utc);

// The sun's height above the horizon at a place, in degrees (negative: below it), without
// refraction.
double elevation(const GeoPoint &where, Timestamp utc);

// The night side of the world for one world width in projected units (x from 0 to the world
// size): the terminator from west to east, closed along the top or bottom edge of the map,
// whichever pole lies in darkness.
QPolygonF nightSide(Timestamp utc);

} // namespace quorvel::SunPosition
