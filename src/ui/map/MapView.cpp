/*
 * Shows a world map that repeats sideways and can be dragged, zoomed and clicked. The whole view
 * is a centre in projected units and a scale in pixels per unit; painting and hit testing both
 * derive from these two. User input ends in userMoved, which drops the box to be shown, brings the
 * view back within its limits and repaints. Until then a remembered box is fitted again on each
 * resize. Tiles that are not at hand are asked for while painting, and their arrival triggers
 * another paint.
 */
#include "MapView.h"

#include "MapLayers.h"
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
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace quorvel {

namespace {

using WebMercator::kWorldSize;

constexpr double kMaxScale = 1.0; // pixels per projected unit: zoom level 20
constexpr double kWheelStep = 1.25;
constexpr double kKeyZoom = 1.5;
constexpr qreal kKeyPan = 64; // pixels
constexpr auto kGraylineInterval = std::chrono::minutes(1);
constexpr qreal kClickSlop = 4; // pixels a press may move and still be a click

// Starting from a null rectangle, the first piece sets the bounds instead of stretching them to
// the origin. No pieces give a null rectangle.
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
    // Qt then leaves the background unerased, so paintEvent has to cover every pixel itself; its
    // fill with the sea colour does that.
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

    // Computed once here so that the first paint already has a night side; the timer only renews
    // it.
    m_nightSide = SunPosition::nightSide(m_clock.now());
    m_grayline.setInterval(kGraylineInterval);
    connect(&m_grayline, &QTimer::timeout, this, [this] {
        m_nightSide = SunPosition::nightSide(m_clock.now());
        update();
    });
    m_grayline.start();

    // The middle of the world at the smallest scale, until showBox or the user chooses otherwise.
    // The scale depends on the height, so resizeEvent checks it again.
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
    // The bounds are worked out once here and not in every paint.
    m_lines.append({pieces, boundsOf(pieces), colour, width});
    update();
}

void MapView::setDots(QList<Dot> dots)
{
    m_dots = std::move(dots);
    update();
}

// Index of the dot under a widget position, or -1. The search runs backwards, so of overlapping
// dots the last in the list wins. The reach is two pixels wider than the dot, and squared
// distances spare the root.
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

void MapView::showBox(const QRectF &box, const QMarginsF &padding)
{
    m_box = box;
    m_padding = padding;
    applyBox();
}

// Fits the box into what the paddings leave of the widget, at the scale of the tighter side.
// Paddings larger than the widget still leave one pixel, which keeps the scale positive. A box
// without width and height divides to infinity, which the clamp turns into kMaxScale.
void MapView::applyBox()
{
    if (!m_box)
        return;
    const double width = std::max(1.0, double(this->width()) - m_padding.left() - m_padding.right());
    const double height = std::max(1.0, double(this->height()) - m_padding.top() - m_padding.bottom());
    m_scale = std::clamp(std::min(width / m_box->width(), height / m_box->height()), minimumScale(), kMaxScale);
    // The box's centre, moved by half the difference of the paddings.
    const QPointF shift((m_padding.left() - m_padding.right()) / 2, (m_padding.top() - m_padding.bottom()) / 2);
    // With 800 pixels of width and paddings of 100 left and 20 right, the shift is 40: the box's
    // centre lands at 440, the middle of the free 100 to 780.
    m_centre = m_box->center() - shift / m_scale;
    clampToWorld();
    update();
}

// The world is never lower than the widget, so no empty strip shows above or below it, and never
// smaller than one tile.
double MapView::minimumScale() const
{
    return std::max(double(MapTiles::kTileSize), double(height())) / kWorldSize;
}

// Brings scale and centre back into range; the scale goes first because the vertical limits depend
// on it. Sideways the centre wraps: fmod keeps the sign, so a quarter world left of zero becomes
// three quarters. Vertically it stays half a widget away from the edges. When the world just fills
// the height, those limits meet or cross, so the centre is set directly.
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

// Its left and right edges may lie outside the world, since the centre wraps but the area around
// it does not.
QRectF MapView::visibleArea() const
{
    const QSizeF size(width() / m_scale, height() / m_scale);
    return QRectF(m_centre - QPointF(size.width() / 2, size.height() / 2), size);
}

// Only x goes through unwrappedNear: the world repeats sideways, so a point has a place in each
// copy, while y has just one.
QPointF MapView::toWidget(const QPointF &projected) const
{
    const QRectF area = visibleArea();
    const double x = WebMercator::unwrappedNear(projected.x(), m_centre.x());
    return {(x - area.left()) * m_scale, (projected.y() - area.top()) * m_scale};
}

// Without the box, a later resize keeps the view the user chose instead of jumping back.
void MapView::userMoved()
{
    m_box.reset();
    clampToWorld();
    update();
}

void MapView::panBy(const QPointF &pixels)
{
    // Subtracted, so the map follows the pointer: dragging right moves the centre left.
    m_centre -= pixels / m_scale;
    userMoved();
}

// Keeps the projected point under widgetPosition where it is. The scale is clamped before the
// centre is computed from it, or the map would slide at the zoom limits. Example in x: width 800,
// centre 1000, scale 0.5, position 600 gives the anchor 200 + 1200 = 1400; at scale 1 the centre
// becomes 1400 - 200 = 1200. Near the top or bottom edge clampToWorld may still move the point.
void MapView::zoomAround(const QPointF &widgetPosition, double factor)
{
    const QRectF area = visibleArea();
    const QPointF anchor = area.topLeft() + widgetPosition / m_scale;
    m_scale = std::clamp(m_scale * factor, minimumScale(), kMaxScale);
    m_centre = anchor - (widgetPosition - QPointF(width() / 2.0, height() / 2.0)) / m_scale;
    userMoved();
}

// Gives screen readers the marker titles, so it has to run after every change to the markers.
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
    // A new height changes the smallest scale, so the view needs checking even without a box.
    if (m_box)
        applyBox();
    else
        clampToWorld();
}

void MapView::wheelEvent(QWheelEvent *event)
{
    // Eighths of a degree; one notch (120) zooms by one step, touchpads send smaller steps.
    const double notches = event->angleDelta().y() / 120.0;
    // The power makes small steps add up: two half notches zoom exactly as far as one whole.
    // Purely sideways scrolling is left out, since even a factor of 1 would drop the box.
    if (notches != 0)
        zoomAround(event->position(), std::pow(kWheelStep, notches));
    event->accept();
}

void MapView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // Two positions: m_dragFrom follows the pointer during the drag, m_pressedAt stays for
        // telling a click from a drag on release.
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
        // Only start and end are compared, as the sum of both offsets: 3 right and 1 down is still
        // a click, 3 and 2 is not.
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
    // The arrows move the view, so the map itself is pushed the opposite way.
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
            // scaleFactor is the change since the last update, so the steps multiply up. The
            // centre point comes in screen coordinates.
            if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)
                zoomAround(mapFromGlobal(pinch->centerPoint()), pinch->scaleFactor());
            gestures->accept(pinch);
            return true;
        }
    }
    if (event->type() == QEvent::NativeGesture) {
        const auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The value is an increment: 0.1 means 1.1 times as large.
            zoomAround(gesture->position(), 1.0 + gesture->value());
            return true;
        }
    }
    return QWidget::event(event);
}

void MapView::paintTiles(QPainter &painter, const QRectF &area)
{
    // Reset before the early return, so the attribution also goes when no tile is drawn.
    m_drewTiles = false;
    if (!m_tiles || !m_tiles->enabled())
        return;
    // Has to come before the first call of tile, or it would throw away this frame's own requests.
    m_tiles->dropQueued();
    // The zoom level whose tiles come closest to their own size on screen. A world 1500 pixels
    // wide gives log2(1500 / 256) = 2.55, rounded to level 3: 8 columns of 187.5 pixels each.
    // Beyond kMaxZoom the tiles are enlarged.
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
            // Columns run on past the edges of the world and rows do not. The remainder of a
            // negative column is negative, hence the added count: with 8 columns, -1 becomes 7.
            const int x = ((column % count) + count) % count;
            const QImage *image = m_tiles->tile({z, x, row});
            // The land painted earlier shows through until the picture arrives.
            if (!image)
                continue;
            // Whole pixels on both edges, so neighbouring tiles meet without a seam.
            const QPointF topLeft = (QPointF(column * tileUnits, row * tileUnits) - area.topLeft()) * m_scale;
            const QPointF bottomRight =
                (QPointF((column + 1) * tileUnits, (row + 1) * tileUnits) - area.topLeft()) * m_scale;
            // QRect counts its corner pixel as inside: edges at 10 and 266 fill pixels 10 to 265,
            // and the next tile begins at 266.
            painter.drawImage(QRect(topLeft.toPoint(), bottomRight.toPoint() - QPoint(1, 1)), *image);
            m_drewTiles = true;
        }
    }
}

void MapView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), MapLayers::kSea);
    // One area and one projection serve all layers of the frame, which keeps them aligned.
    const QRectF area = visibleArea();
    const MapLayers::Projection projection{area.left(), area.top(), m_scale};
    MapLayers::paintLand(painter, m_outline, projection, area);
    paintTiles(painter, area);
    painter.setRenderHint(QPainter::Antialiasing);
    MapLayers::strokeCoastsAndBorders(painter, m_outline, projection, area);
    MapLayers::paintNightSide(painter, m_nightSide, projection, area);
    for (const Line &line : m_lines)
        MapLayers::paintLine(painter, line.pieces, line.bounds, line.colour, line.width, projection, area);
    MapLayers::paintDots(painter, m_dots, projection, area, rect(), devicePixelRatioF());
    MapLayers::paintMarkers(painter, m_markers, projection, area, font(), width());

    // Queued only on a difference, so repaints do not keep setting it. The call reads m_drewTiles
    // when it runs and so applies the latest frame's state.
    if (m_attribution->isVisible() != m_drewTiles) {
        // Not while painting: the label is a child widget.
        QMetaObject::invokeMethod(
            this, [this] { m_attribution->setVisible(m_drewTiles); }, Qt::QueuedConnection);
    }
}

} // namespace quorvel
