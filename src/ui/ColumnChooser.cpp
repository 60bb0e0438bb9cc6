/*
 * Keeps the set of columns the operator hid, stores it in the preferences and carries it over to a
 * header's sections. The constructor only reads the stored set, and the sections change with the
 * first apply(). From then on a toggled menu entry goes through setHidden(), which updates the
 * set, saves it and applies it again.
 */
#include "ColumnChooser.h"

#include "MatchTableModel.h"
#include "MatchTableTexts.h"
#include "common/Preferences.h"

#include <QHeaderView>
#include <QMenu>

namespace quorvel {

namespace {

const QString kHiddenColumnsKey = QStringLiteral("hiddenColumns");

} // namespace

ColumnChooser::ColumnChooser(QHeaderView &header, const MatchTableModel &model, Preferences &preferences,
                             QObject *parent)
    : QObject(parent), m_header(header), m_model(model), m_preferences(preferences)
{
    // Unknown identifiers (a column of another version) are ignored.
    for (const QString &identifier : m_preferences.texts(kHiddenColumnsKey).value_or(QStringList())) {
        // The station column is skipped even if it was stored, so the preferences cannot hide it.
        for (int column = 0; column < kMatchColumnCount; ++column)
            if (columnIdentifier(column) == identifier && MatchColumn(column) != MatchColumn::call)
                m_hidden.insert(MatchColumn(column));
    }
    m_header.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&m_header, &QWidget::customContextMenuRequested, this, [this](const QPoint &point) {
        QMenu *shown = menu(&m_header);
        // The menu is a child of the header, so without this each right click would leave one more
        // menu behind until the header goes.
        shown->setAttribute(Qt::WA_DeleteOnClose);
        shown->popup(m_header.mapToGlobal(point));
    });
}

void ColumnChooser::setHidden(MatchColumn column, bool hidden)
{
    if (column == MatchColumn::call || column == MatchColumn::count)
        return;
    if (hidden)
        m_hidden.insert(column);
    else
        m_hidden.remove(column);
    QStringList identifiers;
    // Walking the columns instead of the set gives the stored list a fixed order, as a QSet has
    // none.
    for (int c = 0; c < kMatchColumnCount; ++c)
        if (m_hidden.contains(MatchColumn(c)))
            identifiers.append(columnIdentifier(c));
    m_preferences.setTexts(kHiddenColumnsKey, identifiers);
    // Uses the reply state of the last apply(), so a change of choice does not bring back the call
    // column while replies are off.
    apply(m_replies);
}

void ColumnChooser::apply(bool replies)
{
    m_replies = replies;
    for (int column = 0; column < kMatchColumnCount; ++column) {
        const bool hidden = m_hidden.contains(MatchColumn(column)) || (MatchColumn(column) == MatchColumn::callAction && !replies);
        m_header.setSectionHidden(column, hidden);
    }
}

QMenu *ColumnChooser::menu(QWidget *parent)
{
    auto *menu = new QMenu(MatchTableTexts::showColumns(), parent);
    menu->setAccessibleName(MatchTableTexts::showColumns());
    for (int c = 0; c < kMatchColumnCount; ++c) {
        const auto column = MatchColumn(c);
        QAction *entry = menu->addAction(entryTitle(column));
        entry->setCheckable(true);
        // The mark shows the operator's choice and not the section's state: the call column can be
        // checked here and still be hidden because replies are off. It is set before toggled is
        // connected, so building the menu saves nothing.
        entry->setChecked(!m_hidden.contains(column));
        entry->setEnabled(column != MatchColumn::call);
        entry->setData(c);
        connect(entry, &QAction::toggled, this, [this, column](bool shown) { setHidden(column, !shown); });
    }
    return menu;
}

QString ColumnChooser::entryTitle(MatchColumn column) const
{
    // The columns without a title are listed by the name a screen reader gives them.
    const QString title = columnTitle(column);
    return title.isEmpty() ? m_model.headerData(int(column), Qt::Horizontal, Qt::AccessibleTextRole).toString() : title;
}

} // namespace quorvel
