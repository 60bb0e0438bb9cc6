/*
 * Computes the rectangles a map opens on, one around a path and one around a place, both in
 * projected units and free to reach past the world square.
 */
#include "VisibleBox.h"

#include "WebMercator.h"

#include <algorithm>

namespace quorvel::VisibleBox {

QRectF forPath(const QPointF &own, const QList<QPolygonF> &pieces)
{
    double left = own.x(), right = own.x(), top = own.y(), bottom = own.y();
    for (const QPolygonF &piece : pieces) {
        for (const QPointF &vertex : piece) {
            // With own.x() at 10, a vertex 10 units short of the east edge becomes −10: the box is
            // 20 wide, not nearly a whole world.
            const double x = WebMercator::unwrappedNear(vertex.x(), own.x());
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, vertex.y());
            bottom = std::max(bottom, vertex.y());
        }
    }
    QRectF box(QPointF(left, top), QPointF(right, bottom));
    const QPointF centre = box.center();
    box.setWidth(std::max(box.width(), kMinimumPathSide));
    box.setHeight(std::max(box.height(), kMinimumPathSide));
    // setWidth and setHeight keep the top left corner, so a box that grew has lost its centre.
    box.moveCenter(centre);
    return box;
}

QRectF forRegion(const GeoPoint &centre, double extentMeters)
{
    const QPointF middle = WebMercator::project(centre);
    const double side = extentMeters * WebMercator::unitsPerMeter(centre.latitude);
    return QRectF(middle.x() - side / 2, middle.y() - side / 2, side, side);
}

} // namespace quorvel::VisibleBox
