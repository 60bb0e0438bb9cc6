/*
 * Draws a horizontal table header in which one column shares its section with a tool button. The
 * button is a child widget and no part of the section, so positionFilter() has to place it again
 * whenever sections change. paintSection() leaves every other column to the base class and draws
 * this one in two steps, background first and then the title further down.
 */
#include "CallingHeaderView.h"

#include "MatchColumns.h"
#include "Theme.h"

#include <QPainter>
#include <QStyleOptionHeader>
#include <QToolButton>

namespace quorvel {

CallingHeaderView::CallingHeaderView(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent), m_filterButton(new QToolButton(this))
{
    setFixedHeight(Theme::kHeaderHeight);
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    setSortIndicatorShown(true);
    // A repeated click can clear the indicator, which reports column -1 and so lets the user leave
    // a column sort.
    setSortIndicatorClearable(true);
    setDefaultAlignment(Qt::AlignCenter);
    m_filterButton->setAutoRaise(true);
    m_filterButton->setFocusPolicy(Qt::TabFocus);
    m_filterButton->setFixedSize(kFilterButtonSize);
    m_filterButton->setIconSize(QSize(14, 14));
    m_filterButton->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
    // Scrolling is not covered by these signals, so the owner must also call positionFilter() when
    // the table scrolls sideways.
    connect(this, &QHeaderView::sectionResized, this, &CallingHeaderView::positionFilter);
    connect(this, &QHeaderView::sectionMoved, this, &CallingHeaderView::positionFilter);
    connect(this, &QHeaderView::geometriesChanged, this, &CallingHeaderView::positionFilter);
    connect(this, &QHeaderView::sectionCountChanged, this, &CallingHeaderView::positionFilter);
}

void CallingHeaderView::positionFilter()
{
    const int column = int(MatchColumn::state);
    // Until a model supplies enough columns there is no section to ask for a position, and a
    // hidden section must not leave its button behind.
    if (count() <= column || isSectionHidden(column)) {
        m_filterButton->hide();
        return;
    }
    // The viewport position already allows for scrolling and moved columns. A section at 100 that
    // is 60 wide has its middle at 130, which puts the 18 pixel button at 121.
    const int middle = sectionViewportPosition(column) + sectionSize(column) / 2;
    m_filterButton->move(middle - kFilterButtonSize.width() / 2, 2);
    m_filterButton->show();
    m_filterButton->raise();
}

void CallingHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (logicalIndex != int(MatchColumn::state)) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    // The section's background as usual, its title in a frame lowered below the filter button.
    QStyleOptionHeader option;
    initStyleOptionForIndex(&option, logicalIndex);
    option.rect = rect;
    const QString title = option.text;
    // With the text removed the style paints the background alone. Otherwise the title would also
    // appear at its usual height, behind the button.
    option.text.clear();
    // The style leaves its clip behind: the background and the title get a painter state each.
    painter->save();
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
    painter->restore();
    painter->save();
    // A section 44 pixels high leaves 26 for the title. The lower limit of 1 keeps the rectangle
    // valid if the header is ever lower than the drop.
    const QRect lowered(rect.left(), rect.top() + kTitleDrop, rect.width(), std::max(1, rect.height() - kTitleDrop));
    painter->setPen(palette().color(QPalette::ButtonText));
    painter->setFont(font());
    // The text keeps 2 pixels free on either side, which is why it is shortened to the width less
    // 4.
    painter->drawText(lowered.adjusted(2, 0, -2, 0), Qt::AlignCenter,
                      fontMetrics().elidedText(title, Qt::ElideRight, lowered.width() - 4));
    painter->restore();
}

void CallingHeaderView::resizeEvent(QResizeEvent *event)
{
    QHeaderView::resizeEvent(event);
    positionFilter();
}

} // namespace quorvel
