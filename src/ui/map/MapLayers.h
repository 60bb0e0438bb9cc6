#pragma once

#include "MapView.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>

class QFont;
class QPainter;

namespace quorvel {

class WorldOutline;

// The layers of a map frame, each painted by one function from the bottom up: sea, land (the
// map view paints its online tiles over it), coasts and borders, the night side, lines, dots and
// markers. Pure painting: the map view holds what is shown and where, and calls them in order.
namespace MapLayers {

inline const QColor kSea(0xc6, 0xdc, 0xea);

// Maps projected units of one copy of the world (shifted by offsetX) into widget pixels.
struct Projection final {
    double left;
    double top;
    double scale;

    QPointF operator()(const QPointF &p, double offsetX) const
    {
        return {(p.x() + offsetX - left) * scale, (p.y() - top) * scale};
    }

    // The outline thinned to what the screen can show: at world scale most of its 80 000
    // points fall onto the same pixels.
    void into(QPolygonF &out, const QPolygonF &points, double offsetX) const;
};

// area: the projected rectangle the widget shows.
void paintLand(QPainter &painter, const WorldOutline &outline, const Projection &projection, const QRectF &area);
void strokeCoastsAndBorders(QPainter &painter, const WorldOutline &outline, const Projection &projection,
                            const QRectF &area);
void paintNightSide(QPainter &painter, const QPolygonF &nightSide, const Projection &projection, const QRectF &area);
// One line in pieces of projected vertices whose x may run past the edges of the world.
void paintLine(QPainter &painter, const QList<QPolygonF> &pieces, const QRectF &bounds, const QColor &colour,
               qreal width, const Projection &projection, const QRectF &area);
// widget: the widget's rectangle in pixels; ratio: its device pixel ratio.
void paintDots(QPainter &painter, const QList<MapView::Dot> &dots, const Projection &projection, const QRectF &area,
               const QRectF &widget, qreal ratio);
// font: the widget's font, from which the titles and subtitles take theirs.
void paintMarkers(QPainter &painter, const QList<MapView::Marker> &markers, const Projection &projection,
                  const QRectF &area, const QFont &font, int widgetWidth);

} // namespace MapLayers

} // namespace quorvel
