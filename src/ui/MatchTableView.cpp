/*
 * Turns mouse input on the match table into signals and keeps its scroll position, selection and
 * column widths steady while rows are refreshed. A point is resolved to a cell, then tested
 * against the delegate's rectangles: flags report on press, buttons on release, and other cells go
 * on to Qt's own handling. A pressed button is remembered by station, not by row, because a
 * refresh may move rows before the release. Column fitting runs inside the geometry update, so
 * scroll ranges are computed from the fitted widths.
 */
#include "MatchTableView.h"

#include "MatchCellDelegate.h"
#include "Theme.h"

#include "MatchTableModel.h"
#include "app/MatchRow.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

namespace quorvel {

MatchTableView::MatchTableView(QWidget *parent) : QTableView(parent), m_delegate(new MatchCellDelegate(this))
{
    // The view doesn't take ownership of a delegate; this one is freed as the view's child.
    setItemDelegate(m_delegate);
    setShowGrid(false);
    setAlternatingRowColors(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    // Scrolling by pixel makes the scroll bar values pixel offsets, which place() and
    // restorePlace() calculate with.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::StyledPanel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(Theme::kRowHeight);
    verticalHeader()->setDefaultSectionSize(Theme::kRowHeight);
    // The base and text colours are fixed, so a dark system palette doesn't reach them. Starting
    // from the current palette keeps its other colours.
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

MatchTableView::ViewPlace MatchTableView::place() const
{
    ViewPlace place;
    place.vertical = verticalScrollBar()->value();
    place.horizontal = horizontalScrollBar()->value();
    // The row under the viewport's top edge, or −1 when there is none.
    place.topRow = rowAt(0);
    if (place.topRow >= 0)
        place.intoRow = -rowViewportPosition(place.topRow);
    return place;
}

void MatchTableView::restorePlace(const ViewPlace &place, int topRow)
{
    // The scroll ranges follow the new rows only at the next layout; they are needed now.
    updateGeometries();
    // The caller passes the row where the former top station is now. With rows 30 pixels high, row
    // 12 and 7 pixels in, the value is 360 + 7 = 367. A negative row falls back to the old pixel
    // offset.
    const int vertical = topRow >= 0 ? verticalHeader()->sectionPosition(topRow) + place.intoRow : place.vertical;
    verticalScrollBar()->setValue(vertical);
    horizontalScrollBar()->setValue(place.horizontal);
}

void MatchTableView::selectRowInPlace(int row)
{
    // Asked at every refresh, mostly with the selection it has already.
    if (row < 0 && !selectionModel()->hasSelection())
        return;
    // Both offsets are read before the selection changes, as that may scroll the view.
    const int vertical = verticalScrollBar()->value();
    const int horizontal = horizontalScrollBar()->value();
    // A row outside the model clears the selection instead.
    if (model() && row >= 0 && row < model()->rowCount())
        selectionModel()->setCurrentIndex(model()->index(row, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        clearSelection();
    // Making the row current scrolls it into view; the operator did not ask for that.
    verticalScrollBar()->setValue(vertical);
    horizontalScrollBar()->setValue(horizontal);
}

int MatchTableView::reportColumnMinimum()
{
    // The longest texts the report cells show in an evening: a weak report near the end of
    // the longest report age, and the words for no report.
    const Timestamp now = timestampFromMillis(1'000'000'000'000);
    MatchRow weak;
    weak.at = now;
    weak.local.snr = -24;
    weak.local.time = now - seconds(599);
    weak.remote = weak.local;
    MatchRow unreported = weak;
    // Removing the remote report yields the words for no report; a station calling the operator is
    // measured as a further case.
    unreported.remote.reset();
    MatchRow calling = unreported;
    calling.local.addressedToMe = true;
    int widest = kReportColumnFloor;
    for (const QString &text : {MatchRowTexts::you(weak), MatchRowTexts::them(weak), MatchRowTexts::them(unreported),
                                MatchRowTexts::them(calling)})
        widest = std::max(widest, MatchCellDelegate::fittingWidth(MatchColumn::them, text) + 4);
    return widest;
}

void MatchTableView::fitReportColumns()
{
    QHeaderView *header = horizontalHeader();
    // Before a model is set the header has no sections to read or resize.
    if (header->count() < kMatchColumnCount)
        return;
    int others = 0;
    int reports = 0;
    for (int column = 0; column < kMatchColumnCount; ++column) {
        if (header->isSectionHidden(column))
            continue;
        if (columnInfo(MatchColumn(column)).stretches)
            ++reports;
        else
            others += header->sectionSize(column);
    }
    if (reports == 0)
        return;
    // With the initial widths the other columns take 772 pixels, so a viewport of 1100 gives each
    // report column (1100 − 772) / 2 = 164. If one is hidden, the other gets all 328. When the
    // minimum is larger it wins, and the table scrolls sideways.
    const int width = std::max(reportColumnMinimum(), (viewport()->width() - others) / reports);
    for (const MatchColumn column : {MatchColumn::you, MatchColumn::them})
        if (!header->isSectionHidden(int(column)))
            header->resizeSection(int(column), width);
}

void MatchTableView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    fitReportColumns();
}

void MatchTableView::updateGeometries()
{
    // The base class derives the scroll ranges from the column widths, so these must be settled
    // first.
    fitReportColumns();
    QTableView::updateGeometries();
}

QModelIndex MatchTableView::actionAt(const QPoint &point) const
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return QModelIndex();
    // A cell without a button has an empty rectangle, which contains no point.
    return MatchCellDelegate::actionRect(visualRect(index), index).contains(point) ? index : QModelIndex();
}

void MatchTableView::mousePressEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        // A flag click is complete on press. Flags and buttons skip the base class, so pressing
        // them doesn't select the row.
        if (const auto row = flagRow(point)) {
            emit flagClicked(*row);
            event->accept();
            return;
        }
        if (const QModelIndex action = actionAt(point); action.isValid()) {
            // The rectangle is kept as well, so that a release at the same spot counts even if
            // another row lies there by then.
            m_pressed = PendingPress{action.data(MatchTableModel::StationKeyRole).value<Key>(),
                                     MatchColumn(action.column()),
                                     MatchCellDelegate::actionRect(visualRect(action), action)};
            event->accept();
            return;
        }
        const QModelIndex index = indexAt(point);
        // Sent before the base class handles the press, so receivers still see the earlier
        // selection. A click beside the rows reports −1.
        emit firstClick(index.isValid() ? index.row() : -1);
    }
    QTableView::mousePressEvent(event);
}

void MatchTableView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressed) {
        const PendingPress pressed = *m_pressed;
        // Cleared before the signal, so code that runs from it finds no pending press. A release
        // elsewhere or of another button also ends the press, without an action.
        m_pressed.reset();
        const QPoint point = event->position().toPoint();
        // Released where it was pressed, or on the same station's button if the rows moved.
        const QModelIndex under = actionAt(point);
        // If a refresh moves the station from row 3 to row 5, a release on the same column's
        // button in row 5 counts. So does one at the old place, and both report the station that
        // was pressed.
        const bool sameButton = pressed.button.contains(point)
                             || (under.isValid() && MatchColumn(under.column()) == pressed.column
                                 && under.data(MatchTableModel::StationKeyRole).value<Key>() == pressed.station);
        if (event->button() == Qt::LeftButton && sameButton)
            emit actionClicked(pressed.station, pressed.column);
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
        // Qt sends the second press as a double-click, so no new press is recorded and a
        // double-clicked button acts once.
        event->accept();
        return;
    }
    // Only the column is passed on. Right of the last column the identifier is empty.
    emit stationDoubleClicked(columnIdentifier(columnAt(point.x())));
    QTableView::mouseDoubleClickEvent(event);
}

bool MatchTableView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        // The call cell's tool tip explains its badge, so it shows over the badge only.
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid() && MatchColumn(index.column()) == MatchColumn::call
            && !MatchCellDelegate::badgeRect(visualRect(index), index).contains(help->pos())) {
            // A tip still open from another cell is closed. Returning true keeps the base class
            // from showing the call's tip, also for a call without a badge, whose rectangle is
            // empty.
            QToolTip::hideText();
            event->ignore();
            return true;
        }
    }
    return QTableView::viewportEvent(event);
}

void MatchTableView::paintEvent(QPaintEvent *event)
{
    // The cells come first; lines and frame are drawn over them.
    QTableView::paintEvent(event);
    if (!model() || model()->rowCount() == 0)
        return;
    QPainter painter(viewport());
    // One device pixel in logical units: 0.5 on a screen with ratio 2. Shifting a line by half of
    // that makes it fill exactly one row of device pixels.
    const qreal pixel = 1.0 / viewport()->devicePixelRatioF();
    const qreal right = horizontalHeader()->length() - horizontalOffset();
    QPen line(Theme::kSeparator);
    line.setWidthF(pixel);
    painter.setPen(line);
    const int first = std::max(0, rowAt(event->rect().top()));
    int last = rowAt(event->rect().bottom());
    // Below the last row rowAt gives −1, so the lines run to the end of the table.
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
        // The inset of 1.5 puts the one-pixel frame between 1 and 2 pixels inside the row, clear
        // of the separator lines.
        painter.drawRect(row.adjusted(1.5, 1.5, -1.5, -1.5));
    }
}

} // namespace quorvel
