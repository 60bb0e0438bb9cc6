#pragma once

#include "matching/StationHistory.h"

#include <QColor>
#include <QWidget>

namespace quorvel {

// The last 30 minutes of a station's SNR in both directions: what we receive from it and what
// it reports of us. Minutes ago run from 30 at the left to 0 at the right, dB upwards; each
// direction in its colour, named in the legend. Neighbouring points are joined only when they
// lie less than two minutes apart, so a gap in the history stays a gap.
class SnrPlot final : public QWidget {
    Q_OBJECT
public:
    explicit SnrPlot(QWidget *parent = nullptr);

    void setHistory(QList<StationHistory::Point> received, QList<StationHistory::Point> reported, Timestamp now);
    void clear();
    // Follows the interface language: the axis title, the legend and the accessible name.
    void retitle();

    // Where a point is drawn in the widget, for its current size and data.
    QPointF position(const StationHistory::Point &point) const;

    static inline const QColor kReceivedColor = QColor(0, 102, 204);
    static inline const QColor kReportedColor = QColor(230, 120, 0);

    QSize sizeHint() const override { return QSize(420, 170); }
    QSize minimumSizeHint() const override { return QSize(260, 120); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF plotArea() const;
    void paintDirection(QPainter &painter, const QList<StationHistory::Point> &points, const QColor &color) const;

    QList<StationHistory::Point> m_received;
    QList<StationHistory::Point> m_reported;
    qint64 m_now = 0; // whole seconds since 1970
    int m_lowDB = -30;
    int m_highDB = 10;
};

} // namespace quorvel
