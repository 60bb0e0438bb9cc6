#pragma once

#include "MatchColumns.h"

#include <QStyledItemDelegate>

namespace quorvel {

// Paints every cell of the match table: the row colour, the call with its badge, the framed
// flag, the activity mark, centred texts, the distance link and the image buttons. The view
// hit-tests clicks against actionRect, the same geometry the painting uses.
class MatchCellDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Where a cell's button lies (the image buttons, the distance link), in the cell's
    // coordinate system; an empty rectangle for cells without one.
    static QRect actionRect(const QRect &cell, const QModelIndex &index);
    // The width a column's cell needs to show a text whole.
    static int fittingWidth(MatchColumn column, const QString &text);
    // Where the call's badge is painted; an empty rectangle without one.
    static QRect badgeRect(const QRect &cell, const QModelIndex &index);

    // The side of the image buttons and of the pictures in them.
    static constexpr int kButtonSide = 28;
    static constexpr int kSymbolSide = 16;
    static constexpr QSize kCallbookLogo = QSize(34, 13);

private:
    void paintCall(QPainter *painter, const QRect &cell, const QModelIndex &index) const;
    void paintFlag(QPainter *painter, const QRect &cell, const QModelIndex &index, qreal ratio) const;
    void paintAction(QPainter *painter, const QRect &cell, const QModelIndex &index, qreal ratio) const;
};

} // namespace quorvel
