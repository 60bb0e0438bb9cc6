#include "MapView.h"

#include "MapTexts.h"
#include "MapTiles.h"
#include "SunPosition.h"
#include "WebMercator.h"
#include "WorldOutline.h"

#include <QGestureEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QHash>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace quorvel {

namespace {

using WebMercator::kWorldSize;

const QColor kSea(0xc6, 0xdc, 0xea);
const QColor kLand(0xf2, 0xef, 0xe6);
const QColor kCoast(0x8a, 0x9b, 0xa8);
const QColor kBorder(0xa7, 0x9f, 0x94);
const QColor kNight(0x10, 0x18, 0x40, 64);
const QColor kMarker(0xe5, 0x3a, 0x2f);
constexpr qreal kMarkerRadius = 7;
constexpr double kMaxScale = 1.0; // pixels per projected unit: zoom level 20
constexpr double kWheelStep = 1.25;
constexpr double kKeyZoom = 1.5;
constexpr qreal kKeyPan = 64; // pixels
constexpr int kPixelsWithinPoint = 1; // outline points closer than this on screen are dropped
constexpr auto kGraylineInterval = std::chrono::minutes(1);
constexpr qreal kClickSlop = 4; // pixels a press may move and still be a click
const QColor kDotEdge(0x20, 0x20, 0x20, 150);
const QColor kRing(0x10, 0x10, 0x10);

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
    void into(QPolygonF &out, const QPolygonF &points, double offsetX) const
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
};

// The copies of the world that a range of x touches, as the x offsets of their origins.
QList<double> worldCopies(double left, double right)
{
    QList<double> offsets;
    for (double k = std::floor(left / kWorldSize); k * kWorldSize < right; ++k)
        offsets.append(k * kWorldSize);
    return offsets;
}

QRectF boundsOf(const QList<QPolygonF> &pieces)
{
    QRectF bounds;
    for (const QPolygonF &piece : pieces)
        bounds = bounds.isNull() ? piece.boundingRect() : bounds.united(piece.boundingRect());
    return bounds;
}

} // namespace

MapView::MapView(const WorldOutline &outline, std::shared_ptr<MapTiles> tiles, const Clock &clock, QWidget *parent)
    : QWidget(parent), m_outline(outline), m_tiles(std::move(tiles)), m_clock(clock), m_grayline(this),
      m_attribution(new QLabel(this))
{
    setAccessibleName(MapTexts::mapName());
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_AcceptTouchEvents);
    grabGesture(Qt::PinchGesture); // touch screens; touchpads send native zoom gestures
    setCursor(Qt::OpenHandCursor);
    setMinimumSize(64, 64);

    m_attribution->setText(MapTexts::attribution());
    m_attribution->setAccessibleName(MapTexts::attribution());
    m_attribution->setStyleSheet(QStringLiteral("background: rgba(255,255,255,190); color: #333; padding: 1px 4px;"));
    m_attribution->hide();
    if (m_tiles)
        connect(m_tiles.get(), &MapTiles::tileArrived, this, qOverload<>(&QWidget::update));

    m_nightSide = SunPosition::nightSide(m_clock.now());
    m_grayline.setInterval(kGraylineInterval);
    connect(&m_grayline, &QTimer::timeout, this, [this] {
        m_nightSide = SunPosition::nightSide(m_clock.now());
        update();
    });
    m_grayline.start();

    m_centre = {kWorldSize / 2, kWorldSize / 2};
    m_scale = minimumScale();
}

void MapView::addMarker(const Marker &marker)
{
    m_markers.append(marker);
    updateDescription();
    update();
}

void MapView::setMarkers(const QList<Marker> &markers)
{
    m_markers = markers;
    updateDescription();
    update();
}

void MapView::addLine(const QList<QPolygonF> &pieces, const QColor &colour, qreal width)
{
    m_lines.append({pieces, boundsOf(pieces), colour, width});
    update();
}

void MapView::setDots(QList<Dot> dots)
{
    m_dots = std::move(dots);
    update();
}

qsizetype MapView::dotAt(const QPointF &widgetPosition) const
{
    const qreal reach = kDotRadius + 2;
    for (qsizetype i = m_dots.size() - 1; i >= 0; --i) {
        const QPointF d = toWidget(m_dots[i].projected) - widgetPosition;
        if (QPointF::dotProduct(d, d) <= reach * reach)
            return i;
    }
    return -1;
}

namespace {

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

void MapView::showBox(const QRectF &box, const QMarginsF &padding)
{
    m_box = box;
    m_padding = padding;
    applyBox();
}

void MapView::applyBox()
{
    if (!m_box)
        return;
    const double width = std::max(1.0, double(this->width()) - m_padding.left() - m_padding.right());
    const double height = std::max(1.0, double(this->height()) - m_padding.top() - m_padding.bottom());
    m_scale = std::clamp(std::min(width / m_box->width(), height / m_box->height()), minimumScale(), kMaxScale);
    // The box's centre, moved by half the difference of the paddings.
    const QPointF shift((m_padding.left() - m_padding.right()) / 2, (m_padding.top() - m_padding.bottom()) / 2);
    m_centre = m_box->center() - shift / m_scale;
    clampToWorld();
    update();
}

double MapView::minimumScale() const
{
    return std::max(double(MapTiles::kTileSize), double(height())) / kWorldSize;
}

void MapView::clampToWorld()
{
    m_scale = std::clamp(m_scale, minimumScale(), kMaxScale);
    m_centre.setX(std::fmod(m_centre.x(), kWorldSize) + (m_centre.x() < 0 ? kWorldSize : 0));
    const double halfHeight = height() / 2.0 / m_scale;
    if (2 * halfHeight >= kWorldSize)
        m_centre.setY(kWorldSize / 2);
    else
        m_centre.setY(std::clamp(m_centre.y(), halfHeight, kWorldSize - halfHeight));
}

QRectF MapView::visibleArea() const
{
    const QSizeF size(width() / m_scale, height() / m_scale);
    return QRectF(m_centre - QPointF(size.width() / 2, size.height() / 2), size);
}

QPointF MapView::toWidget(const QPointF &projected) const
{
    const QRectF area = visibleArea();
    const double x = WebMercator::unwrappedNear(projected.x(), m_centre.x());
    return {(x - area.left()) * m_scale, (projected.y() - area.top()) * m_scale};
}

void MapView::userMoved()
{
    m_box.reset();
    clampToWorld();
    update();
}

void MapView::panBy(const QPointF &pixels)
{
    m_centre -= pixels / m_scale;
    userMoved();
}

void MapView::zoomAround(const QPointF &widgetPosition, double factor)
{
    const QRectF area = visibleArea();
    const QPointF anchor = area.topLeft() + widgetPosition / m_scale;
    m_scale = std::clamp(m_scale * factor, minimumScale(), kMaxScale);
    m_centre = anchor - (widgetPosition - QPointF(width() / 2.0, height() / 2.0)) / m_scale;
    userMoved();
}

void MapView::updateDescription()
{
    QStringList titles;
    for (const Marker &marker : m_markers)
        titles.append(marker.title);
    setAccessibleDescription(titles.join(QStringLiteral("; ")));
}

void MapView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_attribution->adjustSize();
    m_attribution->move(width() - m_attribution->width(), height() - m_attribution->height());
    if (m_box)
        applyBox();
    else
        clampToWorld();
}

void MapView::wheelEvent(QWheelEvent *event)
{
    // Eighths of a degree; one notch (120) zooms by one step, touchpads send smaller steps.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches != 0)
        zoomAround(event->position(), std::pow(kWheelStep, notches));
    event->accept();
}

void MapView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragFrom = event->position();
        m_pressedAt = event->position();
        setCursor(Qt::ClosedHandCursor);
    }
}

void MapView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragFrom)
        return;
    panBy(event->position() - *m_dragFrom);
    m_dragFrom = event->position();
}

void MapView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragFrom.reset();
        setCursor(Qt::OpenHandCursor);
        const std::optional<QPointF> pressedAt = std::exchange(m_pressedAt, std::nullopt);
        if (pressedAt && (event->position() - *pressedAt).manhattanLength() <= kClickSlop) {
            if (const qsizetype dot = dotAt(event->position()); dot >= 0)
                emit dotClicked(dot);
        }
    }
}

void MapView::keyPressEvent(QKeyEvent *event)
{
    const QPointF middle(width() / 2.0, height() / 2.0);
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomAround(middle, kKeyZoom);
        break;
    case Qt::Key_Minus:
        zoomAround(middle, 1 / kKeyZoom);
        break;
    case Qt::Key_Left:
        panBy({kKeyPan, 0});
        break;
    case Qt::Key_Right:
        panBy({-kKeyPan, 0});
        break;
    case Qt::Key_Up:
        panBy({0, kKeyPan});
        break;
    case Qt::Key_Down:
        panBy({0, -kKeyPan});
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

bool MapView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const qsizetype dot = dotAt(help->pos());
        if (dot >= 0 && m_dotToolTip)
            QToolTip::showText(help->globalPos(), m_dotToolTip(dot), this);
        else
            QToolTip::hideText();
        return true;
    }
    if (event->type() == QEvent::Gesture) {
        auto *gestures = static_cast<QGestureEvent *>(event);
        if (auto *pinch = static_cast<QPinchGesture *>(gestures->gesture(Qt::PinchGesture))) {
            if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)
                zoomAround(mapFromGlobal(pinch->centerPoint()), pinch->scaleFactor());
            gestures->accept(pinch);
            return true;
        }
    }
    if (event->type() == QEvent::NativeGesture) {
        const auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            zoomAround(gesture->position(), 1.0 + gesture->value());
            return true;
        }
    }
    return QWidget::event(event);
}

void MapView::paintTiles(QPainter &painter, const QRectF &area)
{
    m_drewTiles = false;
    if (!m_tiles || !m_tiles->enabled())
        return;
    m_tiles->dropQueued();
    const int z = std::clamp(int(std::lround(std::log2(m_scale * kWorldSize / MapTiles::kTileSize))), 0,
                             MapTiles::kMaxZoom);
    const int count = 1 << z;
    const double tileUnits = kWorldSize / count;
    const int firstRow = std::max(0, int(std::floor(area.top() / tileUnits)));
    const int lastRow = std::min(count - 1, int(std::floor(area.bottom() / tileUnits)));
    const int firstColumn = int(std::floor(area.left() / tileUnits));
    const int lastColumn = int(std::floor(area.right() / tileUnits));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const int x = ((column % count) + count) % count;
            const QImage *image = m_tiles->tile({z, x, row});
            if (!image)
                continue;
            // Whole pixels on both edges, so neighbouring tiles meet without a seam.
            const QPointF topLeft = (QPointF(column * tileUnits, row * tileUnits) - area.topLeft()) * m_scale;
            const QPointF bottomRight =
                (QPointF((column + 1) * tileUnits, (row + 1) * tileUnits) - area.topLeft()) * m_scale;
            painter.drawImage(QRect(topLeft.toPoint(), bottomRight.toPoint() - QPoint(1, 1)), *image);
            m_drewTiles = true;
        }
    }
}

void MapView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), kSea);
    const QRectF area = visibleArea();
    const Projection projection{area.left(), area.top(), m_scale};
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
        for (const WorldOutline::Line &ring : m_outline.land()) {
            if (!ring.bounds.intersects(shifted))
                continue;
            projection.into(buffer, ring.points, offset);
            land.addPolygon(buffer);
            land.closeSubpath();
        }
    }
    painter.fillPath(land, kLand);

    paintTiles(painter, area);
    painter.setRenderHint(QPainter::Antialiasing);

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
    strokeLines(m_outline.coasts(), kCoast);
    strokeLines(m_outline.borders(), kBorder);

    painter.setPen(Qt::NoPen);
    painter.setBrush(kNight);
    for (const double offset : worldCopies(area.left(), area.right())) {
        buffer.clear();
        for (const QPointF &p : m_nightSide)
            buffer.append(projection(p, offset));
        painter.drawPolygon(buffer);
    }

    // Lines carry unwrapped x, so they may need the copies one world further out.
    for (const Line &line : m_lines) {
        painter.setPen(QPen(line.colour, line.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        for (double k = std::ceil((area.left() - line.bounds.right()) / kWorldSize);
             k * kWorldSize + line.bounds.left() < area.right(); ++k) {
            for (const QPolygonF &piece : line.pieces) {
                buffer.clear();
                for (const QPointF &p : piece)
                    buffer.append(projection(p, k * kWorldSize));
                painter.drawPolyline(buffer);
            }
        }
    }

    // Dots: each in every copy of the world that shows it, as a copy of its colour's picture.
    const qreal half = kRingRadius + 2;
    const QRectF dotArea = QRectF(rect()).adjusted(-half, -half, half, half);
    for (const double offset : worldCopies(area.left() - kWorldSize, area.right() + kWorldSize)) {
        for (const Dot &dot : m_dots) {
            const QPointF at = projection(dot.projected, offset);
            if (dotArea.contains(at))
                painter.drawImage(QPointF(std::round(at.x() - half), std::round(at.y() - half)),
                                  dotSprite(dot, devicePixelRatioF()));
        }
    }

    const QFont titleFont = [this] {
        QFont f = font();
        f.setBold(true);
        return f;
    }();
    const QFont subtitleFont = [this] {
        QFont f = font();
        f.setPointSizeF(f.pointSizeF() * 0.85);
        return f;
    }();
    for (const Marker &marker : m_markers) {
        const QPointF projected = WebMercator::project(marker.position);
        for (const double offset : worldCopies(area.left() - kWorldSize, area.right() + kWorldSize)) {
            const QPointF at = projection(projected, offset);
            if (at.x() < -200 || at.x() > width() + 200)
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
            if (box.width() < width() && at.x() > 0 && at.x() < width())
                box.moveLeft(std::clamp(box.left(), 2.0, width() - box.width() - 2));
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

    if (m_attribution->isVisible() != m_drewTiles) {
        // Not while painting: the label is a child widget.
        QMetaObject::invokeMethod(
            this, [this] { m_attribution->setVisible(m_drewTiles); }, Qt::QueuedConnection);
    }
}

} // namespace quorvel
