#pragma once

#include "radio/GeoPoint.h"

#include <QList>
#include <QPolygonF>

namespace quorvel {

// The great circle from one point to another as the map draws it: projected vertices every
// 0.1° of arc (about 11 km, smooth at every zoom), x continued across the date line from the
// start so that a path over the Pacific stays one piece even where it leaves the [0, world)
// square. Split into pieces only where the path runs over a pole, since there it leaves the
// map at the top or bottom and comes back on another meridian. Antipodal points, which have
// no single great circle, are joined over the North Pole.
QList<QPolygonF> greatCirclePieces(const GeoPoint &from, const GeoPoint &to);

// The sampled points themselves, in degrees.
QList<GeoPoint> greatCirclePoints(const GeoPoint &from, const GeoPoint &to);

} // namespace quorvel
