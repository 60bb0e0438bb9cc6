#include "MapLayers.h"

#include "WebMercator.h"
#include "WorldOutline.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quorvel::MapLayers {

namespace {

using WebMercator::kWorldSize;

const QColor kLand(0xf2, 0xef, 0xe6);
const QColor kCoast(0x8a, 0x9b, 0xa8);
const QColor kBorder(0xa7, 0x9f, 0x94);
const QColor kNight(0x10, 0x18, 0x40, 64);
const QColor kMarker(0xe5, 0x3a, 0x2f);
constexpr qreal kMarkerRadius = 7;
constexpr int kPixelsWithinPoint = 1; // outline points closer than this on screen are dropped
const QColor kDotEdge(0x20, 0x20, 0x20, 150);
const QColor kRing(0x10, 0x10, 0x10);

// The copies of the world that a range of x touches, as the x offsets of their origins.
QList<double> worldCopies(double left, double right)
{
    QList<double> offsets;
    for (double k = std::floor(left / kWorldSize); k * kWorldSize < right; ++k)
        offsets.append(k * kWorldSize);
    return offsets;
}

// One picture per colour, ring and pixel ratio, drawn once and shared by every map (main thread
// only): thousands of antialiased circles cost a frame each time, copies of a picture a fraction.
const QImage &dotSprite(const MapView::Dot &dot, qreal ratio)
{
    static QHash<std::pair<QRgb, int>, QImage> sprites; // colour, ring and ratio in hundredths
    const std::pair<QRgb, int> key(dot.colour.rgba(), int(std::lround(ratio * 100)) * 2 + (dot.ringed ? 1 : 0));
    auto found = sprites.find(key);
    if (found == sprites.end()) {
        const qreal half = MapView::kRingRadius + 2;
        QImage sprite(QSize(int(2 * half * ratio), int(2 * half * ratio)), QImage::Format_ARGB32_Premultiplied);
        sprite.setDevicePixelRatio(ratio);
        sprite.fill(Qt::transparent);
        QPainter painter(&sprite);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF centre(half, half);
        if (dot.ringed) {
            painter.setPen(QPen(kRing, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(centre, MapView::kRingRadius, MapView::kRingRadius);
        }
        painter.setPen(QPen(kDotEdge, 1));
        painter.setBrush(dot.colour);
        painter.drawEllipse(centre, MapView::kDotRadius, MapView::kDotRadius);
        painter.end();
        found = sprites.insert(key, sprite);
    }
    return *found;
}

} // namespace

void Projection::into(QPolygonF &out, const QPolygonF &points, double offsetX) const
{
    out.clear();
    QPointF last;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QPointF p = (*this)(points[i], offsetX);
        if (i == 0 || i + 1 == points.size() || std::abs(p.x() - last.x()) >= kPixelsWithinPoint
            || std::abs(p.y() - last.y()) >= kPixelsWithinPoint) {
            out.append(p);
            last = p;
        }
    }
}

void paintLand(QPainter &painter, const WorldOutline &outline, const Projection &projection, const QRectF &area)
{
    // Shapes across 180° reach one world beyond the edges; culling drops the rest cheaply.
    const QList<double> copies = worldCopies(area.left() - kWorldSize, area.right() + kWorldSize);
    QPolygonF buffer;

    // Land: every ring that reaches into the view, as one path so that lakes stay open. Filled
    // without antialiasing, which costs half of a frame otherwise; the antialiased coast drawn
    // over its edge hides the steps.
    QPainterPath land;
    land.setFillRule(Qt::OddEvenFill);
    for (const double offset : copies) {
        const QRectF shifted = area.translated(-offset, 0);
        for (const WorldOutline::Line &ring : outline.land()) {
            if (!ring.bounds.intersects(shifted))
                continue;
            projection.into(buffer, ring.points, offset);
            land.addPolygon(buffer);
            land.closeSubpath();
        }
    }
    painter.fillPath(land, kLand);
}

void strokeCoastsAndBorders(QPainter &painter, const WorldOutline &outline, const Projection &projection,
                            const QRectF &area)
{
    // Shapes across 180° reach one world beyond the edges; culling drops the rest cheaply.
    const QList<double> copies = worldCopies(area.left() - kWorldSize, area.right() + kWorldSize);
    QPolygonF buffer;

    const auto strokeLines = [&](const QList<WorldOutline::Line> &lines, const QColor &colour) {
        painter.setPen(QPen(colour, 1));
        for (const double offset : copies) {
            const QRectF shifted = area.translated(-offset, 0);
            for (const WorldOutline::Line &line : lines) {
                if (!line.bounds.intersects(shifted))
                    continue;
                projection.into(buffer, line.points, offset);
                painter.drawPolyline(buffer);
            }
        }
    };
    strokeLines(outline.coasts(), kCoast);
    strokeLines(outline.borders(), kBorder);
}

void paintNightSide(QPainter &painter, const QPolygonF &nightSide, const Projection &projection, const QRectF &area)
{
    QPolygonF buffer;
    painter.setPen(Qt::NoPen);
    painter.setBrush(kNight);
    for (const double offset : worldCopies(area.left(), area.right())) {
        buffer.clear();
        for (const QPointF &p : nightSide)
            buffer.append(projection(p, offset));
        painter.drawPolygon(buffer);
    }
}

// Lines carry unwrapped x, so they may need the copies one world further out.
void paintLine(QPainter &painter, const QList<QPolygonF> &pieces, const QRectF &bounds, const QColor &colour,
               qreal width, const Projection &projection, const QRectF &area)
{
    QPolygonF buffer;
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    for (double k = std::ceil((area.left() - bounds.right()) / kWorldSize);
         k * kWorldSize + bounds.left() < area.right(); ++k) {
        for (const QPolygonF &piece : pieces) {
            buffer.clear();
            for (const QPointF &p : piece)
                buffer.append(projection(p, k * kWorldSize));
            painter.drawPolyline(buffer);
        }
    }
}

void paintDots(QPainter &painter, const QList<MapView::Dot> &dots, const Projection &projection, const QRectF &area,
               const QRectF &widget, qreal ratio)
{
    // Dots: each in every copy of the world that shows it, as a copy of its colour's picture.
    const qreal half = MapView::kRingRadius + 2;
    const QRectF dotArea = widget.adjusted(-half, -half, half, half);
    for (const double offset : worldCopies(area.left() - kWorldSize, area.right() + kWorldSize)) {
        for (const MapView::Dot &dot : dots) {
            const QPointF at = projection(dot.projected, offset);
            if (dotArea.contains(at))
                painter.drawImage(QPointF(std::round(at.x() - half), std::round(at.y() - half)),
                                  dotSprite(dot, ratio));
        }
    }
}

void paintMarkers(QPainter &painter, const QList<MapView::Marker> &markers, const Projection &projection,
                  const QRectF &area, const QFont &font, int widgetWidth)
{
    const QFont titleFont = [&font] {
        QFont f = font;
        f.setBold(true);
        return f;
    }();
    const QFont subtitleFont = [&font] {
        QFont f = font;
        f.setPointSizeF(f.pointSizeF() * 0.85);
        return f;
    }();
    for (const MapView::Marker &marker : markers) {
        const QPointF projected = WebMercator::project(marker.position);
        for (const double offset : worldCopies(area.left() - kWorldSize, area.right() + kWorldSize)) {
            const QPointF at = projection(projected, offset);
            if (at.x() < -200 || at.x() > widgetWidth + 200)
                continue;
            painter.setPen(QPen(Qt::white, 2));
            painter.setBrush(kMarker);
            painter.drawEllipse(at, kMarkerRadius, kMarkerRadius);

            const QFontMetricsF titleMetrics(titleFont);
            const QFontMetricsF subtitleMetrics(subtitleFont);
            const double textWidth = std::max(titleMetrics.horizontalAdvance(marker.title),
                                              subtitleMetrics.horizontalAdvance(marker.subtitle));
            const double textHeight =
                titleMetrics.height() + (marker.subtitle.isEmpty() ? 0 : subtitleMetrics.height());
            // Below the point, moved sideways to stay inside the map near its edges.
            QRectF box(at.x() - textWidth / 2 - 4, at.y() + kMarkerRadius + 3, textWidth + 8, textHeight + 2);
            if (box.width() < widgetWidth && at.x() > 0 && at.x() < widgetWidth)
                box.moveLeft(std::clamp(box.left(), 2.0, widgetWidth - box.width() - 2));
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(255, 255, 255, 210));
            painter.drawRoundedRect(box, 4, 4);
            painter.setPen(Qt::black);
            painter.setFont(titleFont);
            painter.drawText(QRectF(box.left(), box.top() + 1, box.width(), titleMetrics.height()), Qt::AlignCenter,
                             marker.title);
            if (!marker.subtitle.isEmpty()) {
                painter.setPen(QColor(0x55, 0x55, 0x55));
                painter.setFont(subtitleFont);
                painter.drawText(QRectF(box.left(), box.top() + 1 + titleMetrics.height(), box.width(),
                                        subtitleMetrics.height()),
                                 Qt::AlignCenter, marker.subtitle);
            }
        }
    }
}

} // namespace quorvel::MapLayers
