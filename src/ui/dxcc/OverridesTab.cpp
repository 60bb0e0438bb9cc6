/*
 * Builds the form and the table of overrides and turns their actions into calls on the DXCC
 * object. Saving and deleting change that object first and then call reload(), which lets the
 * table model take its callsigns anew. Both work by position: the chooser's index counts into
 * entities(), the selected row into the model's calls().
 */
#include "OverridesTab.h"

#include "DXCCDialogs.h"
#include "DXCCWindowParts.h"
#include "OverrideTableModel.h"
#include "dxcc/DXCC.h"
#include "ui/Rows.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace quorvel {

using namespace DXCCWindowParts;
using namespace Qt::Literals::StringLiterals;

OverridesTab::OverridesTab(DXCC &dxcc, const DXCCDialogs &dialogs, QWidget *parent)
    : QWidget(parent), m_dxcc(dxcc), m_dialogs(dialogs)
{
    QVBoxLayout *stack = tabStack(this, 12);
    stack->addWidget(wrapping(t(u"Vollständige Rufzeichen haben Vorrang vor CTY.DAT. Keine zeitliche Begrenzung. "
                                u"Änderungen bleiben bei Updates erhalten.",
                                u"Exact callsign overrides take precedence over CTY.DAT, have no expiry and survive "
                                u"updates."),
                              this));
    QHBoxLayout *row = Rows::row(stack, 12);
    m_call = field(this, 160, u"K1ABC"_s, t(u"Rufzeichen", u"Callsign"));
    row->addWidget(m_call);
    m_entity = entityChooser(m_dxcc.entities(), this, t(u"DXCC-Land", u"DXCC entity"));
    row->addWidget(m_entity);
    m_save = new QPushButton(t(u"Speichern", u"Save"), this);
    connect(m_save, &QPushButton::clicked, this, &OverridesTab::saveOverride);
    connect(m_call, &QLineEdit::returnPressed, this, &OverridesTab::saveOverride);
    row->addWidget(m_save);
    row->addStretch(1);

    m_table = tableView(this, t(u"Rufzeichen-Zuordnungen", u"Callsign overrides"));
    // The model is a child of the table and is destroyed with it.
    m_overrides = new OverrideTableModel(m_dxcc, m_table);
    m_table->setModel(m_overrides);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_table->setColumnWidth(0, 180);
    m_table->setColumnWidth(1, 500);
    stack->addWidget(m_table, 1);

    m_delete = new QPushButton(t(u"Ausgewählte Zuordnung löschen", u"Delete selected override"), this);
    connect(m_delete, &QPushButton::clicked, this, &OverridesTab::deleteOverride);
    stack->addWidget(m_delete, 0, Qt::AlignLeft);
}

void OverridesTab::reload()
{
    m_overrides->reload();
}

void OverridesTab::saveOverride()
{
    const int index = m_entity->currentIndex();
    // The index is -1 while nothing is chosen. The upper bound protects the subscript below, since
    // the chooser was filled in the constructor and the entity list is read again here.
    const bool listed = index >= 0 && index < m_dxcc.entities().size();
    // The short circuit keeps an invalid index away from entities(). A refused callsign leaves the
    // field and the table as they are.
    if (!listed || !m_dxcc.setOverride(m_call->text(), m_dxcc.entities()[index].id)) {
        m_dialogs.beep();
        return;
    }
    reload();
}

void OverridesTab::deleteOverride()
{
    // Row selection in single mode yields one index at most, so first() is the whole selection.
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    if (rows.isEmpty() || rows.first().row() >= m_overrides->calls().size())
        return;
    m_dxcc.removeOverride(m_overrides->calls()[rows.first().row()]);
    reload();
}

} // namespace quorvel
