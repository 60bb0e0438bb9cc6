#pragma once

#include "radio/GeoPoint.h"

#include <QPointF>

namespace quorvel::WebMercator {

// Projected coordinates as the map works in them: the Web-Mercator square of the whole world,
// kWorldSize units wide and high, x growing east from 180° W, y growing south from the top
// edge at kMaxLatitude. The size is MapKit's, so region sizes in projected units (a path box
// of at least 12000 units) mean the same here.
inline constexpr double kWorldSize = 268435456.0; // 2^28
inline constexpr double kMaxLatitude = 85.0511287798066;
inline constexpr double kEarthRadiusMeters = 6378137.0; // the sphere of Web-Mercator

// Latitudes beyond kMaxLatitude are clamped to the edge; longitudes outside ±180° continue
// past the edges of the square (x < 0 or x ≥ kWorldSize), which is how the map repeats.
QPointF project(const GeoPoint &point);
GeoPoint unproject(const QPointF &projected);

// Projected units per metre on the ground at a latitude (grows towards the poles).
double unitsPerMeter(double latitude);

// x shifted by whole world widths to lie nearest to reference.x.
double unwrappedNear(double x, double referenceX);

} // namespace quorvel::WebMercator
