#pragma once

#include "MatchColumns.h"
#include "matching/Key.h"

#include <QTableView>

#include <optional>

namespace quorvel {

class MatchCellDelegate;

// The match table: fixed 30-pixel rows coloured by the delegate, a line of one device pixel
// above and below every row, and a frame (no fill) around the selected row. Clicks: a flag
// cell acts on a single click and neither selects nor counts towards a double-click; the
// painted buttons act when released over the button they were pressed on, on the station
// pressed, even when the rows were reloaded in between; any other first click is reported
// before the table selects. Rows are scrolled by the pixel, and only the operator scrolls:
// selecting a row from the program leaves the view where it is.
class MatchTableView final : public QTableView {
    Q_OBJECT
public:
    explicit MatchTableView(QWidget *parent = nullptr);

    // The row of a flag cell under a point of the viewport, if it is one.
    std::optional<int> flagRow(const QPoint &point) const;

    // Where the operator is looking: the row at the top of the viewport (−1 in an empty
    // table), how many pixels of it are scrolled away, and both scroll values.
    struct ViewPlace final {
        int topRow = -1;
        int intoRow = 0;
        int vertical = 0;
        int horizontal = 0;
    };
    ViewPlace place() const;
    // Puts the view back after a reload: topRow is where the former top row is listed now,
    // −1 when it is gone (then the former scroll value stays, as far as the rows reach).
    void restorePlace(const ViewPlace &place, int topRow);
    // Selects a row, or nothing for −1, without scrolling to it.
    void selectRowInPlace(int row);

    // The two report columns share the room the other columns leave, each at least as wide as
    // its longest usual text (and never below 110 pixels); when that does not fit, the table
    // scrolls sideways instead of cutting texts short.
    void fitReportColumns();
    // The narrowest a report column gets, in the interface language of the moment.
    static int reportColumnMinimum();
    static constexpr int kReportColumnFloor = 110;

signals:
    void firstClick(int row);                          // −1 below the last row
    void flagClicked(int row);
    void actionClicked(const quorvel::Key &station, quorvel::MatchColumn column);
    void stationDoubleClicked(const QString &columnIdentifier); // empty outside any column

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void updateGeometries() override;

private:
    // The painted button under a point, as its cell.
    QModelIndex actionAt(const QPoint &point) const;

    // A button pressed and not yet released: its station outlives a reload of the rows.
    struct PendingPress final {
        Key station;
        MatchColumn column;
        QRect button; // in the viewport, as it was pressed
    };

    MatchCellDelegate *m_delegate;
    std::optional<PendingPress> m_pressed;
};

} // namespace quorvel
