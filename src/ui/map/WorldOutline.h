#pragma once

#include <QByteArrayView>
#include <QList>
#include <QPolygonF>
#include <QRectF>

#include <optional>

namespace quorvel {

// The land and the country borders of Natural Earth at 1:50 million, in projected
// (Web-Mercator) units of one world width, ready to draw. Read once from the compact outline
// shipped with the program (scripts/make-world-outline.sh writes it and describes its format)
// and shared by every map.
class WorldOutline final {
public:
    struct Line final {
        QPolygonF points;
        QRectF bounds;
    };

    // A malformed file gives nothing; every count and index is checked before it is used.
    static std::optional<WorldOutline> read(QByteArrayView bytes);
    // The shipped outline; empty if the resource is missing or damaged (the map then shows sea).
    static const WorldOutline &shipped();

    const QList<Line> &land() const { return m_land; }     // closed rings; lakes are rings too
    const QList<Line> &coasts() const { return m_coasts; } // the rings without their cuts at 180° and the South Pole
    const QList<Line> &borders() const { return m_borders; }
    bool isEmpty() const { return m_land.isEmpty(); }

private:
    QList<Line> m_land;
    QList<Line> m_coasts;
    QList<Line> m_borders;
};

} // namespace quorvel
