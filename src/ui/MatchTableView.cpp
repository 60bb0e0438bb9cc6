#include "MatchTableView.h"

#include "MatchCellDelegate.h"
#include "Theme.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>

namespace quorvel {

MatchTableView::MatchTableView(QWidget *parent) : QTableView(parent), m_delegate(new MatchCellDelegate(this))
{
    setItemDelegate(m_delegate);
    setShowGrid(false);
    setAlternatingRowColors(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::StyledPanel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(Theme::kRowHeight);
    verticalHeader()->setDefaultSectionSize(Theme::kRowHeight);
    QPalette colors = palette();
    colors.setColor(QPalette::Base, Qt::white);
    colors.setColor(QPalette::Text, Qt::black);
    setPalette(colors);
}

std::optional<int> MatchTableView::flagRow(const QPoint &point) const
{
    const QModelIndex index = indexAt(point);
    if (index.isValid() && index.column() == int(MatchColumn::flag))
        return index.row();
    return std::nullopt;
}

QModelIndex MatchTableView::actionAt(const QPoint &point) const
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return QModelIndex();
    return MatchCellDelegate::actionRect(visualRect(index), index).contains(point) ? index : QModelIndex();
}

void MatchTableView::mousePressEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        if (const auto row = flagRow(point)) {
            emit flagClicked(*row);
            event->accept();
            return;
        }
        if (const QModelIndex action = actionAt(point); action.isValid()) {
            m_pressedAction = action;
            event->accept();
            return;
        }
        const QModelIndex index = indexAt(point);
        emit firstClick(index.isValid() ? index.row() : -1);
    }
    QTableView::mousePressEvent(event);
}

void MatchTableView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressedAction.isValid()) {
        const QModelIndex pressed = m_pressedAction;
        m_pressedAction = QPersistentModelIndex();
        if (event->button() == Qt::LeftButton && actionAt(event->position().toPoint()) == pressed)
            emit actionClicked(pressed.row(), MatchColumn(pressed.column()));
        event->accept();
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

void MatchTableView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() != Qt::LeftButton) {
        QTableView::mouseDoubleClickEvent(event);
        return;
    }
    // The second click on a flag or a painted button is not a double-click of the row.
    if (flagRow(point) || actionAt(point).isValid()) {
        event->accept();
        return;
    }
    emit stationDoubleClicked(columnIdentifier(columnAt(point.x())));
    QTableView::mouseDoubleClickEvent(event);
}

void MatchTableView::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    if (!model() || model()->rowCount() == 0)
        return;
    QPainter painter(viewport());
    const qreal pixel = 1.0 / viewport()->devicePixelRatioF();
    const qreal right = horizontalHeader()->length() - horizontalOffset();
    QPen line(Theme::kSeparator);
    line.setWidthF(pixel);
    painter.setPen(line);
    const int first = std::max(0, rowAt(event->rect().top()));
    int last = rowAt(event->rect().bottom());
    if (last < 0)
        last = model()->rowCount() - 1;
    for (int row = first; row <= last; ++row) {
        const qreal top = rowViewportPosition(row);
        const qreal bottom = top + rowHeight(row);
        painter.drawLine(QPointF(0, top + pixel / 2), QPointF(right, top + pixel / 2));
        painter.drawLine(QPointF(0, bottom - pixel / 2), QPointF(right, bottom - pixel / 2));
    }
    const QModelIndexList selected = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    if (selected.isEmpty())
        return;
    QPen frame(Theme::kSelectionFrame);
    frame.setWidthF(1.0);
    painter.setPen(frame);
    painter.setBrush(Qt::NoBrush);
    for (const QModelIndex &index : selected) {
        const QRectF row(0, rowViewportPosition(index.row()), right, rowHeight(index.row()));
        painter.drawRect(row.adjusted(1.5, 1.5, -1.5, -1.5));
    }
}

} // namespace quorvel
