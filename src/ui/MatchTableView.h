#pragma once

#include "MatchColumns.h"

#include <QTableView>

#include <optional>

namespace quorvel {

class MatchCellDelegate;

// The match table: fixed 30-pixel rows coloured by the delegate, a line of one device pixel
// above and below every row, and a frame (no fill) around the selected row. Clicks: a flag
// cell acts on a single click and neither selects nor counts towards a double-click; the
// painted buttons act when released over the button they were pressed on; any other first
// click is reported before the table selects.
class MatchTableView final : public QTableView {
    Q_OBJECT
public:
    explicit MatchTableView(QWidget *parent = nullptr);

    // The row of a flag cell under a point of the viewport, if it is one.
    std::optional<int> flagRow(const QPoint &point) const;

signals:
    void firstClick(int row);                          // −1 below the last row
    void flagClicked(int row);
    void actionClicked(int row, quorvel::MatchColumn column);
    void stationDoubleClicked(const QString &columnIdentifier); // empty outside any column

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The painted button under a point, as its cell.
    QModelIndex actionAt(const QPoint &point) const;

    MatchCellDelegate *m_delegate;
    QPersistentModelIndex m_pressedAction;
};

} // namespace quorvel
