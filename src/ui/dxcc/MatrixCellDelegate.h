#pragma once

#include <QStyledItemDelegate>

namespace quorvel {

// Paints the DXCC matrix: the entity cell as a framed flag 30 points wide beside the name, a
// band cell as a check box in its middle that a click anywhere in the cell or the space key
// toggles.
class MatrixCellDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kFlagWidth = 30;
    static constexpr int kFlagSpacing = 8;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    void paintEntity(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintCheck(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
};

} // namespace quorvel
