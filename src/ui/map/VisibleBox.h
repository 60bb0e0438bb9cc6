#pragma once

#include "radio/GeoPoint.h"

#include <QList>
#include <QMarginsF>
#include <QPolygonF>
#include <QRectF>

namespace quorvel {

// The part of the world a map window shows first, in projected (Web-Mercator) units.
namespace VisibleBox {

// Neither side of a path box is smaller than this; a smaller box keeps its centre.
inline constexpr double kMinimumPathSide = 12000.0;
// Room around the box in the view, in pixels: top and bottom, left and right.
inline const QMarginsF kPathPadding{55, 48, 55, 48};

// The box of a path: the own point and every vertex, each vertex's x moved by whole world
// widths to lie nearest to the own point, so that a path across the date line gives a narrow
// box around one continuous arc rather than one spanning the whole world.
QRectF forPath(const QPointF &own, const QList<QPolygonF> &pieces);

// A square region of the given extent in metres (north–south and east–west) around a centre.
QRectF forRegion(const GeoPoint &centre, double extentMeters);

} // namespace VisibleBox

} // namespace quorvel
