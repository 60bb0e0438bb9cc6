/*
 * Offers the calling filter as a combo box in a popup that its anchor button opens and closes. The
 * panel only holds the choice: the owner listens to filter() and applies the index. Items are
 * created from the German titles, and retitleMenus() puts them into the interface language.
 */
#include "CallingFilterPopover.h"

#include "Rows.h"
#include "common/UIStrings.h"

#include <QComboBox>
#include <QVBoxLayout>

namespace quorvel {

CallingFilterPopover::CallingFilterPopover(QWidget *parent)
    : QFrame(parent, Qt::Popup), m_filter(new QComboBox(this))
{
    setFrameShape(QFrame::StyledPanel);
    setFixedSize(250, 95);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(12);
    stack->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *label = Rows::label(QStringLiteral("Ruf-Filter"), this);
    label->setBuddy(m_filter);
    stack->addWidget(label);
    m_filter->addItems(filterTitles());
    stack->addWidget(m_filter);
    setWindowTitle(QStringLiteral("Ruf-Filter"));
}

const QStringList &CallingFilterPopover::filterTitles()
{
    // An item's position is what the owner turns into a filter value, so reordering these titles
    // changes what each item selects.
    static const QStringList titles = {QStringLiteral("Alle"), QStringLiteral("Nur CQ"), QStringLiteral("Nur QSO-Ende"),
                                       QStringLiteral("CQ oder QSO-Ende")};
    return titles;
}

void CallingFilterPopover::toggle(QWidget *anchor)
{
    if (isVisible()) {
        hide();
        return;
    }
    // Centred under the anchor: for a button 18 pixels wide the 250 pixel panel starts 116 pixels
    // left of the button's edge.
    move(anchor->mapToGlobal(QPoint(anchor->width() / 2 - width() / 2, anchor->height())));
    show();
    m_filter->setFocus();
}

void CallingFilterPopover::retitleMenus()
{
    // Only the texts are replaced, so the chosen index survives a change of language.
    for (int item = 0; item < filterTitles().size(); ++item)
        m_filter->setItemText(item, UIStrings::text(filterTitles().at(item)));
    setWindowTitle(UIStrings::text(QStringLiteral("Ruf-Filter")));
}

} // namespace quorvel
