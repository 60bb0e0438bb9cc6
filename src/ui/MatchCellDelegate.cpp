/*
 * Paints the cells of the match table: first the row's background, then the content that belongs
 * to the index's column, all of it read from the model's roles. The rectangles of links, buttons
 * and badges come from static functions that need only the cell and the index, so the place that
 * is painted and the place that is reported are the same. Measuring and drawing share the same
 * fonts and insets, and a change to one has to reach the other.
 */
#include "MatchCellDelegate.h"

#include "Icons.h"
#include "MatchTableModel.h"
#include "Theme.h"
#include "matching/MatchRowStyle.h"

#include <QFontMetrics>
#include <QPainter>

namespace quorvel {

namespace {

// Centred labels keep this much room from the cell's edges.
constexpr int kLabelInset = 2;
// The call column's stack: insets and the space between call and badge.
constexpr int kCallLeading = 6;
constexpr int kCallTrailing = 2;
constexpr int kCallSpacing = 6;
// A flag fills this part of the largest size that fits its cell.
constexpr qreal kFlagShare = 0.8;

// Fonts are made once: a table repaint asks for them in every cell.
const QFont &callFont()
{
    // A local static is made at the first call, when the application object exists; fonts at
    // namespace scope would be built before it.
    static const QFont font = Theme::font(12, QFont::DemiBold, true);
    return font;
}

const QFont &badgeFont()
{
    static const QFont font = Theme::font(12, QFont::DemiBold);
    return font;
}

// Measuring in actionRect and fittingWidth and drawing in paint all take their font from here, so
// the widths agree. The underline marks the distance as a link; columns not listed share the last
// font.
const QFont &textFont(MatchColumn column)
{
    static const QFont activity = Theme::font(14);
    static const QFont continent = Theme::font(12);
    static const QFont link = [] {
        QFont font = Theme::font(12);
        font.setUnderline(true);
        return font;
    }();
    static const QFont fixed = Theme::font(12, QFont::Normal, true);
    switch (column) {
    case MatchColumn::activity:
        return activity;
    case MatchColumn::continent:
        return continent;
    case MatchColumn::distance:
        return link;
    default:
        return fixed;
    }
}

qreal devicePixelRatio(const QStyleOptionViewItem &option)
{
    // Without a widget a ratio of 2 is assumed, so that symbols are rendered finely enough and are
    // scaled down, not up, on a plain screen.
    return option.widget ? option.widget->devicePixelRatioF() : 2.0;
}

} // namespace

// Gives the part of the cell that acts as link or button. An empty rectangle means that there is
// no action, and the paint functions then draw none.
QRect MatchCellDelegate::actionRect(const QRect &cell, const QModelIndex &index)
{
    if (!index.data(MatchTableModel::IsActionRole).toBool())
        return QRect();
    const auto column = MatchColumn(index.column());
    if (column == MatchColumn::distance) {
        const QFontMetrics metrics(textFont(column));
        const QString text = index.data(Qt::DisplayRole).toString();
        QRect textRect(QPoint(), QSize(metrics.horizontalAdvance(text), metrics.height()));
        textRect.moveCenter(cell.center());
        // For the distance only the text counts, not the whole cell. A text 60 wide in a cell 50
        // wide is cut to 50 - 2 - 2 = 46.
        return textRect.intersected(cell.adjusted(kLabelInset, 0, -kLabelInset, 0));
    }
    QRect button(QPoint(), QSize(kButtonSide, kButtonSide));
    button.moveCenter(cell.center());
    return button.intersected(cell);
}

int MatchCellDelegate::fittingWidth(MatchColumn column, const QString &text)
{
    // Adds back the inset that paint takes off on both sides: a text 40 wide needs 44, and in
    // anything narrower it is elided.
    return QFontMetrics(textFont(column)).horizontalAdvance(text) + 2 * kLabelInset;
}

// Repeats the insets, font and elision of paintCall, so that the badge follows the call as it is
// drawn, ellipsis included. In a cell 100 wide starting at 0, a call 50 wide puts the badge at 6 +
// 50 + 6 = 62.
QRect MatchCellDelegate::badgeRect(const QRect &cell, const QModelIndex &index)
{
    if (MatchColumn(index.column()) != MatchColumn::call || !index.data(MatchTableModel::BadgeColorRole).isValid())
        return QRect();
    const QRect area = cell.adjusted(kCallLeading, 0, -kCallTrailing, 0);
    const QFontMetrics metrics(callFont());
    const QString shown = metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, area.width());
    const QRect badgeArea = area.adjusted(metrics.horizontalAdvance(shown) + kCallSpacing, 0, 0, 0);
    // A long call leaves no room and the badge is dropped: with an area 92 wide and a call 88
    // wide, 92 - 88 - 6 is -2.
    if (badgeArea.width() <= 0)
        return QRect();
    const QFontMetrics badge(badgeFont());
    QRect mark(QPoint(badgeArea.left(), 0), QSize(badge.horizontalAdvance(QStringLiteral("\u25CF")), badge.height()));
    mark.moveTop(badgeArea.center().y() - mark.height() / 2);
    return mark.intersected(badgeArea);
}

QSize MatchCellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The height is the same constant with which MainWindow::defaultSize counts the rows.
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), Theme::kRowHeight);
}

void MatchCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The painter is shared with other cells, so font, pen and hints have to be put back. The
    // helpers may return early, but they return into this function, and restore is still reached.
    painter->save();
    const QRect cell = option.rect;
    // The row colour, also under a selected row: the view frames the selection instead.
    painter->fillRect(cell, Theme::rowColor(MatchRowStyle(index.data(MatchTableModel::RowStyleRole).toInt())));
    const auto column = MatchColumn(index.column());
    const qreal ratio = devicePixelRatio(option);
    switch (column) {
    case MatchColumn::call:
        paintCall(painter, cell, index);
        break;
    case MatchColumn::flag:
        paintFlag(painter, cell, index, ratio);
        break;
    case MatchColumn::copyAction:
    case MatchColumn::callAction:
    case MatchColumn::qrzAction:
    case MatchColumn::workedAction:
        paintAction(painter, cell, index, ratio);
        break;
    case MatchColumn::distance:
        // A distance that isn't an action has an empty rectangle, and its cell shows only the row
        // colour.
        if (const QRect link = actionRect(cell, index); !link.isEmpty()) {
            painter->setFont(textFont(column));
            painter->setPen(Theme::kDistanceLink);
            painter->drawText(link, Qt::AlignCenter, index.data(Qt::DisplayRole).toString());
        }
        break;
    default: {
        const QString text = index.data(Qt::DisplayRole).toString();
        if (!text.isEmpty()) {
            painter->setFont(textFont(column));
            painter->setPen(Theme::kCellText);
            const QRect area = cell.adjusted(kLabelInset, 0, -kLabelInset, 0);
            painter->drawText(area, Qt::AlignCenter,
                              painter->fontMetrics().elidedText(text, Qt::ElideRight, area.width()));
        }
        break;
    }
    }
    painter->restore();
}

void MatchCellDelegate::paintCall(QPainter *painter, const QRect &cell, const QModelIndex &index) const
{
    const QRect area = cell.adjusted(kCallLeading, 0, -kCallTrailing, 0);
    const QString call = index.data(Qt::DisplayRole).toString();
    painter->setFont(callFont());
    painter->setPen(Theme::kCellText);
    const QFontMetrics metrics = painter->fontMetrics();
    const QString shown = metrics.elidedText(call, Qt::ElideRight, area.width());
    painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter, shown);

    // Empty without a badge colour or without room; the call then stands alone.
    const QRect mark = badgeRect(cell, index);
    if (mark.isEmpty())
        return;
    painter->setFont(badgeFont());
    painter->setPen(index.data(MatchTableModel::BadgeColorRole).value<QColor>());
    painter->drawText(mark, Qt::AlignCenter, QStringLiteral("\u25CF"));
}

void MatchCellDelegate::paintFlag(QPainter *painter, const QRect &cell, const QModelIndex &index, qreal ratio) const
{
    QImage image = index.data(MatchTableModel::FlagRole).value<QImage>();
    // The globe stands in only when there is no flag image and the model asks for it. With
    // neither, the cell keeps just its background.
    if (image.isNull() && index.data(MatchTableModel::GlobeRole).toBool())
        image = Icons::symbol(Icons::Symbol::globe, Theme::kSecondaryIcon, QSize(kSymbolSide, kSymbolSide), ratio)
                    .toImage();
    if (image.isNull() || image.size().isEmpty() || cell.isEmpty())
        return;
    // Converts device pixels to logical ones: a 128 x 64 image with ratio 2 counts as 64 x 32. In
    // a 40 x 20 cell that fits as 40 x 20, and the share of 0.8 makes it 32 x 16.
    const QSizeF picture = QSizeF(image.size()) / image.devicePixelRatio();
    const QSizeF fitted = picture.scaled(QSizeF(cell.size()), Qt::KeepAspectRatio) * kFlagShare;
    QRectF target(QPointF(), fitted);
    target.moveCenter(QRectF(cell).center());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->drawImage(target, image);
    // A frame of one device pixel around the picture, inside its edge.
    const qreal pixel = 1.0 / ratio;
    QPen pen(Qt::black);
    pen.setWidthF(pixel);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // A pen draws centred on its path, so the rectangle is moved in by half its width. At ratio 2
    // the line is 0.5 wide and the inset 0.25.
    painter->drawRect(target.adjusted(pixel / 2, pixel / 2, -pixel / 2, -pixel / 2));
}

void MatchCellDelegate::paintAction(QPainter *painter, const QRect &cell, const QModelIndex &index, qreal ratio) const
{
    const QRect button = actionRect(cell, index);
    if (button.isEmpty())
        return;
    const auto column = MatchColumn(index.column());
    if (column == MatchColumn::qrzAction) {
        // scaled would also enlarge the logo, so the last boundedTo keeps its own size as the
        // upper limit. In a cell 30 wide it gets at most 26.
        const QSize logo = kCallbookLogo.scaled(button.size().boundedTo(QSize(cell.width() - 4, kButtonSide)),
                                                Qt::KeepAspectRatio)
                               .boundedTo(kCallbookLogo);
        QRect target(QPoint(), logo);
        target.moveCenter(button.center());
        painter->drawPixmap(target, Icons::callbookLogo(logo, ratio));
        return;
    }
    // These defaults serve the copy column; the worked column changes only the symbol, the call
    // column the tint as well.
    Icons::Symbol symbol = Icons::Symbol::copy;
    QColor tint = Theme::kSecondaryIcon;
    if (column == MatchColumn::callAction) {
        symbol = Icons::Symbol::antenna;
        tint = Theme::kSystemBlue;
    } else if (column == MatchColumn::workedAction) {
        symbol = Icons::Symbol::checkmark;
    }
    QRect target(QPoint(), QSize(kSymbolSide, kSymbolSide));
    target.moveCenter(button.center());
    painter->drawPixmap(target, Icons::symbol(symbol, tint, target.size(), ratio));
}

} // namespace quorvel
