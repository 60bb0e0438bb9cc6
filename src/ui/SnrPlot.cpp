/*
 * Draws two series of signal reports over the last half hour, with time running to the right and
 * dB upwards. setHistory() stores the series and the reference time, fits the dB range to them and
 * asks for a repaint; painting then reads just that stored state. Grid and points are both derived
 * from plotArea() and the same dB range, which keeps them aligned. The time axis does not advance
 * by itself: it moves with the next setHistory().
 */
#include "SnrPlot.h"

#include "Theme.h"
#include "common/UIStrings.h"

#include <QPainter>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

// paintEvent() draws its minute scale with 30 written out, and the accessible name says 30 minutes
// as well; all of them have to change together.
constexpr int kSpanSeconds = 30 * 60;
constexpr int kMinuteTick = 5;
constexpr int kDBTick = 10;
// Room for the axis labels left and below, and for the legend above.
constexpr qreal kLeft = 34;
constexpr qreal kRight = 10;
constexpr qreal kTop = 22;
constexpr qreal kBottom = 34;
constexpr qreal kPointRadius = 2.5;

QString receivedName()
{
    return UIStrings::text(QStringLiteral("Du empfängst ihn"));
}

QString reportedName()
{
    return UIStrings::text(QStringLiteral("Er hört dich"));
}

} // namespace

SnrPlot::SnrPlot(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(false);
    retitle();
}

void SnrPlot::setHistory(QList<StationHistory::Point> received, QList<StationHistory::Point> reported, Timestamp now)
{
    m_received = std::move(received);
    m_reported = std::move(reported);
    // Whole seconds, the unit in which position() compares it with the points' times.
    m_now = millisSinceEpoch(now) / 1000;
    // The dB axis covers -30 to +10 and widens in steps of 10 for what lies beyond.
    m_lowDB = -30;
    m_highDB = 10;
    // Rounding goes outwards to full tens: -33 gives floor(-3.3) * 10 = -40, and 12 gives
    // ceil(1.2) * 10 = 20. The range starts at 40 dB and can only grow, so the divisions by it
    // never meet zero.
    for (const auto *points : {&m_received, &m_reported}) {
        for (const auto &point : *points) {
            m_lowDB = std::min(m_lowDB, int(std::floor(point.snr / double(kDBTick))) * kDBTick);
            m_highDB = std::max(m_highDB, int(std::ceil(point.snr / double(kDBTick))) * kDBTick);
        }
    }
    retitle();
    update();
}

// Keeps the reference time, while the empty series bring the dB range back to -30 to +10.
void SnrPlot::clear()
{
    setHistory({}, {}, timestampFromMillis(m_now * 1000));
}

// Also called on its own after a change of language; the update() repaints legend and axis texts,
// which are fetched during painting.
void SnrPlot::retitle()
{
    const Bilingual received =
        counted(m_received.size(), {QStringLiteral("Wert empfangen"), QStringLiteral("value received")},
                {QStringLiteral("Werte empfangen"), QStringLiteral("values received")});
    const QString reported = QString::number(m_reported.size());
    const QString name = dxText(QStringLiteral("SNR der letzten 30 Minuten: ") + received.de + QStringLiteral(", ")
                                    + reported + QStringLiteral(" gemeldet"),
                                QStringLiteral("SNR of the last 30 minutes: ") + received.en + QStringLiteral(", ")
                                    + reported + QStringLiteral(" reported"));
    setAccessibleName(name);
    setToolTip(name);
    update();
}

// At least one pixel each way, so a widget smaller than its margins does not yield a negative
// area.
QRectF SnrPlot::plotArea() const
{
    return QRectF(kLeft, kTop, std::max<qreal>(1, width() - kLeft - kRight), std::max<qreal>(1, height() - kTop - kBottom));
}

// A point 900 seconds old lies at half the width, and -10 dB in a range of -30 to +10 at half the
// height. Points older than the span land left of the area and are cut off by the clip in
// paintEvent().
QPointF SnrPlot::position(const StationHistory::Point &point) const
{
    const QRectF area = plotArea();
    const qreal secondsAgo = qreal(m_now - qint64(point.time));
    const qreal x = area.right() - area.width() * secondsAgo / kSpanSeconds;
    const qreal y = area.bottom() - area.height() * (point.snr - m_lowDB) / qreal(m_highDB - m_lowDB);
    return QPointF(x, y);
}

void SnrPlot::paintDirection(QPainter &painter, const QList<StationHistory::Point> &points, const QColor &color) const
{
    // One polyline per run and one call for all the points: a full buffer is 240 points.
    QVarLengthArray<QPointF, StationHistory::kMaxPoints> positions;
    painter.setPen(QPen(color, 1.6));
    for (const auto &run : StationHistory::runs(points)) {
        positions.clear();
        for (const auto &point : run)
            positions.append(position(point));
        // A run of one point has no line; it still shows as a dot below.
        if (positions.size() > 1)
            painter.drawPolyline(positions.constData(), int(positions.size()));
    }
    positions.clear();
    for (const auto &point : points)
        positions.append(position(point));
    // A round-capped pen turns each point into a disc as wide as the pen: 2 * 2.5 = 5 pixels.
    painter.setPen(QPen(color, 2 * kPointRadius, Qt::SolidLine, Qt::RoundCap));
    painter.drawPoints(positions.constData(), int(positions.size()));
}

void SnrPlot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::white);
    const QRectF area = plotArea();
    const QFont small = Theme::font(10);
    painter.setFont(small);
    const QColor grid(0, 0, 0, 40);
    const QColor axisText(0, 0, 0, 160);

    // Minute 0 is at the right edge and 30 at the left, matching position().
    for (int minutes = 0; minutes <= 30; minutes += kMinuteTick) {
        const qreal x = area.right() - area.width() * minutes / 30.0;
        painter.setPen(grid);
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        painter.setPen(axisText);
        painter.drawText(QRectF(x - 15, area.bottom() + 6, 30, 12), Qt::AlignCenter, QString::number(minutes));
    }
    painter.drawText(QRectF(area.left(), area.bottom() + 18, area.width(), 14), Qt::AlignCenter,
                     dxText(QStringLiteral("Minuten zuvor"), QStringLiteral("minutes ago")));
    // Both limits are multiples of the tick, so the first and last lines fall exactly on the edges
    // of the area.
    for (int dB = m_lowDB; dB <= m_highDB; dB += kDBTick) {
        const qreal y = area.bottom() - area.height() * (dB - m_lowDB) / qreal(m_highDB - m_lowDB);
        painter.setPen(grid);
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        painter.setPen(axisText);
        painter.drawText(QRectF(0, y - 6, kLeft - 4, 12), Qt::AlignRight | Qt::AlignVCenter, QString::number(dB));
    }
    painter.drawText(QRectF(0, 2, kLeft, 14), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("dB"));

    // The legend above the plot, right-aligned.
    qreal x = area.right();
    const QFontMetricsF metrics(small);
    // Laid out from right to left, so the first entry ends up rightmost; each name is placed
    // before the swatch to its left.
    for (const auto &[name, color] : {std::pair{reportedName(), kReportedColor}, std::pair{receivedName(), kReceivedColor}}) {
        const qreal textWidth = metrics.horizontalAdvance(name);
        x -= textWidth;
        painter.setPen(axisText);
        painter.drawText(QRectF(x, 3, textWidth, 14), Qt::AlignLeft | Qt::AlignVCenter, name);
        x -= 14;
        painter.fillRect(QRectF(x, 7, 10, 6), color);
        x -= 14;
    }

    // Widened by the point radius so that dots on the border stay whole. The reported series is
    // painted last and covers the received one where they meet.
    painter.setClipRect(area.adjusted(-kPointRadius, -kPointRadius, kPointRadius, kPointRadius));
    paintDirection(painter, m_received, kReceivedColor);
    paintDirection(painter, m_reported, kReportedColor);
}

} // namespace quorvel
