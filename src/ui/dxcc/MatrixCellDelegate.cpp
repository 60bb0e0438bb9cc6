/*
 * Draws the cells of the DXCC matrix and turns clicks and keys into changed check marks. Column 0
 * shows the flag and the name side by side, the other columns a centred check indicator. In both
 * cases the style first paints an emptied item, which supplies the background, selection and
 * focus, and the contents are then placed on top. editorEvent() does not touch the facade itself
 * but writes the opposite state through the model's setData().
 */
#include "MatrixCellDelegate.h"

#include "DXCCMatrixModel.h"
#include "FramedFlag.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace quorvel {

namespace {

QStyle *styleOf(const QStyleOptionViewItem &option)
{
    // An option without a widget falls back to the application's style, so the callers always have
    // one to draw with.
    return option.widget ? option.widget->style() : QApplication::style();
}

// The check indicator's rectangle, centred in the cell.
QRect checkRect(const QStyleOptionViewItem &option)
{
    QStyle *style = styleOf(option);
    const int width = style->pixelMetric(QStyle::PM_IndicatorWidth, &option, option.widget);
    const int height = style->pixelMetric(QStyle::PM_IndicatorHeight, &option, option.widget);
    QRect box(0, 0, width, height);
    box.moveCenter(option.rect.center());
    return box;
}

} // namespace

void MatrixCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.column() == 0)
        paintEntity(painter, option, index);
    else
        paintCheck(painter, option, index);
}

void MatrixCellDelegate::paintEntity(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString name = item.text;
    // The name is kept and removed from the item, or the style would draw it as well, beneath the
    // flag.
    item.text.clear();
    QStyle *style = styleOf(option);
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, option.widget);

    // A margin of 4 on each side: a cell 28 high leaves 20 for the flag.
    const QRect cell = option.rect.adjusted(4, 4, -4, -4);
    const QImage flag = index.data(DXCCMatrixModel::FlagRole).value<QImage>();
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    paintFramedFlag(*painter, QRectF(cell.left(), cell.top(), kFlagWidth, cell.height()), flag, ratio);

    // The text starts after the full flag width whatever the picture's proportions, and even
    // without a picture, so the names line up.
    const QRect text = cell.adjusted(kFlagWidth + kFlagSpacing, 0, 0, 0);
    const QPalette::ColorRole role = option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text;
    // The name is shortened with an ellipsis to the space left, in the highlight colour's text
    // role when the row is selected.
    style->drawItemText(painter, text, Qt::AlignLeft | Qt::AlignVCenter, option.palette, true,
                        option.fontMetrics.elidedText(name, Qt::ElideRight, text.width()), role);
}

void MatrixCellDelegate::paintCheck(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const Qt::CheckState state = item.checkState;
    // Without this the style would draw its own indicator at its usual place in addition to the
    // centred one. The state was read just before.
    item.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    QStyle *style = styleOf(option);
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, option.widget);

    QStyleOptionViewItem check = option;
    check.rect = checkRect(option);
    // The item drawn above already shows the focus, so the indicator is drawn without it.
    check.state = check.state & ~QStyle::State_HasFocus;
    check.state |= state == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, option.widget);
}

bool MatrixCellDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    // Entity cells are not checkable and leave here, so their events go back to the view.
    if (!(index.flags() & Qt::ItemIsUserCheckable) || !(index.flags() & Qt::ItemIsEnabled))
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Taken, so that a double-click does not toggle twice through the release.
        return static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The whole cell is the target, not just the indicator; a button released outside the cell
        // changes nothing.
        if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()))
            return false;
        break;
    }
    case QEvent::KeyPress: {
        // The keyboard toggles the current cell just as the mouse does; other keys stay with the
        // view, for example for moving around.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Select)
            return false;
        break;
    }
    default:
        return false;
    }
    // The state is read afresh from the model, so an open cell is set to Checked and a confirmed
    // one to Unchecked. The result of setData() tells the view whether the event was used.
    const bool on = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
    return model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

} // namespace quorvel
