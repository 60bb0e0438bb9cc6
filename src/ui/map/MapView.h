#pragma once

#include "common/Clock.h"
#include "radio/GeoPoint.h"

#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace quorvel {

class MapTiles;
class WorldOutline;

// A world map painted with QPainter: Web-Mercator, the land and borders of the shipped
// outline, optional online tiles under it, the night side of the earth (redrawn every minute),
// great-circle lines and markers. The world repeats east and west, so a line across the date
// line stays one piece. The wheel or a pinch zooms around the pointer, dragging pans (and the
// keyboard does both). Filled by a map window and not changed afterwards.
class MapView final : public QWidget {
    Q_OBJECT
public:
    struct Marker final {
        GeoPoint position;
        QString title;
        QString subtitle;
    };

    // A small coloured point; the reach map shows thousands, so they are painted, not widgets,
    // and not accessible objects one by one.
    struct Dot final {
        QPointF projected;
        QColor colour;
        bool ringed = false; // a ring around it
    };
    static constexpr qreal kDotRadius = 5;
    static constexpr qreal kRingRadius = 8;

    // tiles may be null (outline only); clock gives the moment of the grayline.
    MapView(const WorldOutline &outline, std::shared_ptr<MapTiles> tiles, const Clock &clock,
            QWidget *parent = nullptr);

    void addMarker(const Marker &marker);
    void setMarkers(const QList<Marker> &markers);
    // A line of projected vertices in pieces; x may run past the edges of the world.
    void addLine(const QList<QPolygonF> &pieces, const QColor &colour, qreal width);
    // Replaces every dot; they are drawn above the lines and below the markers, later ones on top.
    void setDots(QList<Dot> dots);
    const QList<Dot> &dots() const { return m_dots; }
    // The topmost dot at a widget position, or −1.
    qsizetype dotAt(const QPointF &widgetPosition) const;
    // The tooltip of the dot under the pointer.
    void setDotToolTip(std::function<QString(qsizetype)> text) { m_dotToolTip = std::move(text); }
    // Shows the box (projected units) with room around it, now and at every resize until the
    // user moves the map.
    void showBox(const QRectF &box, const QMarginsF &padding = {});

    const QList<Marker> &markers() const { return m_markers; }
    QPointF centre() const { return m_centre; }
    double scale() const { return m_scale; } // pixels per projected unit
    // Where a projected point appears in the widget (the copy of the world nearest the centre).
    QPointF toWidget(const QPointF &projected) const;
    // Whether the last frame drew at least one online tile (and so the attribution).
    bool drewTiles() const { return m_drewTiles; }
    // The online tiles under the outline; null without them.
    const MapTiles *tiles() const { return m_tiles.get(); }

    // Moves the view as a drag by the given pixels would.
    void panBy(const QPointF &pixels);
    // Zooms by the factor keeping the point under the given widget position in place.
    void zoomAround(const QPointF &widgetPosition, double factor);

signals:
    // A click (a press and release without dragging) on a dot.
    void dotClicked(qsizetype index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override; // + and − zoom, the arrow keys pan
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct Line final {
        QList<QPolygonF> pieces;
        QRectF bounds;
        QColor colour;
        qreal width = 1;
    };

    QRectF visibleArea() const;
    double minimumScale() const;
    void applyBox();
    void clampToWorld();
    void userMoved();
    void updateDescription();
    void paintTiles(QPainter &painter, const QRectF &area);

    const WorldOutline &m_outline;
    std::shared_ptr<MapTiles> m_tiles;
    const Clock &m_clock;
    QList<Marker> m_markers;
    QList<Line> m_lines;
    QList<Dot> m_dots;
    std::function<QString(qsizetype)> m_dotToolTip;
    QPolygonF m_nightSide;
    QTimer m_grayline;
    QLabel *m_attribution;

    QPointF m_centre;
    double m_scale = 0;
    std::optional<QRectF> m_box; // shown at each resize until the user moves the map
    QMarginsF m_padding;
    std::optional<QPointF> m_dragFrom;
    std::optional<QPointF> m_pressedAt; // where the current press began, to tell a click from a drag
    bool m_drewTiles = false;
};

} // namespace quorvel
