/*
 * Builds the confirmations tab and keeps its table in step with the DXCC facade. Each switch
 * writes its change to the facade first, and the view is then read back from there. A band switch
 * changes the columns and so goes through rebuildColumns, which ends in reload; a new search text
 * needs only reload. Clicks on the import and update buttons are merely passed on as signals.
 */
#include "ConfirmationsTab.h"

#include "DXCCMatrixModel.h"
#include "DXCCWindowParts.h"
#include "MatrixCellDelegate.h"
#include "dxcc/DXCC.h"
#include "ui/Rows.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>

namespace quorvel {

using namespace DXCCWindowParts;

namespace {

constexpr int kEntityColumnWidth = 280;
constexpr int kBandColumnWidth = 58;

} // namespace

ConfirmationsTab::ConfirmationsTab(DXCC &dxcc, FlagImages &flags, QWidget *parent) : QWidget(parent), m_dxcc(dxcc)
{
    QVBoxLayout *stack = tabStack(this, 8);
    stack->addWidget(wrapping(t(u"Haken = bestätigt (LoTW oder Papier). Ausgeschaltete Bänder werden ausgeblendet und "
                                u"lösen keine Alarme aus.",
                                u"Checked = confirmed (LoTW or paper). Disabled bands are hidden and do not trigger "
                                u"alerts."),
                              this));
    stack->addWidget(bandStrip());

    const QString searchText = t(u"Land suchen", u"Search entities");
    m_search = field(this, 260, searchText, searchText);
    m_search->setClearButtonEnabled(true);
    // The clear button is a child that QLineEdit creates when it is enabled, so this loop has to
    // come after that call to find it and give it a name.
    for (QAbstractButton *clear : m_search->findChildren<QAbstractButton *>())
        clear->setAccessibleName(t(u"Suche leeren", u"Clear search"));
    connect(m_search, &QLineEdit::textChanged, this, &ConfirmationsTab::filter);
    stack->addWidget(m_search);

    m_table = tableView(this, t(u"Bestätigungen je Land und Band", u"Confirmations by entity and band"));
    // A view doesn't take ownership of its model or delegate; having the table as parent makes
    // both go with it.
    m_matrix = new DXCCMatrixModel(m_dxcc, flags, m_table);
    m_table->setModel(m_matrix);
    m_table->setItemDelegate(new MatrixCellDelegate(m_table));
    m_table->setAlternatingRowColors(true);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    stack->addWidget(m_table, 1);

    QHBoxLayout *buttons = Rows::row(stack, 12);
    m_importButton = new QPushButton(t(u"ADIF importieren …", u"Import ADIF …"), this);
    connect(m_importButton, &QPushButton::clicked, this, &ConfirmationsTab::importClicked);
    buttons->addWidget(m_importButton);
    m_updateButton = new QPushButton(t(u"CTY jetzt aktualisieren", u"Update CTY now"), this);
    connect(m_updateButton, &QPushButton::clicked, this, &ConfirmationsTab::updateClicked);
    buttons->addWidget(m_updateButton);
    m_sound = new QCheckBox(t(u"Dezenter Alarmton", u"Subtle alert sound"), this);
    m_sound->setChecked(m_dxcc.alertSound());
    // Unlike toggled, clicked isn't emitted by setChecked, so loading the stored state above never
    // writes it back.
    connect(m_sound, &QCheckBox::clicked, this, &ConfirmationsTab::toggleSound);
    buttons->addWidget(m_sound);
    buttons->addStretch(1);

    m_status = Rows::label(QString(), this);
    m_status->setAccessibleName(t(u"Status", u"Status"));
    stack->addWidget(m_status);
    // Comes last because it touches the matrix and the table and, through reload, the status
    // label.
    rebuildColumns();
}

QWidget *ConfirmationsTab::bandStrip()
{
    auto *strip = new QScrollArea(this);
    strip->setAccessibleName(t(u"Bänder", u"Bands"));
    strip->setFixedHeight(36);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *bands = new QWidget;
    auto *row = new QHBoxLayout(bands);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (const QString &name : DXCC::bands()) {
        auto *box = new QCheckBox(name, bands);
        box->setChecked(m_dxcc.bandEnabled(name));
        connect(box, &QCheckBox::clicked, this, [this, box] { toggleBand(box); });
        row->addWidget(box);
        m_bandButtons.append(box);
    }
    row->addStretch(1);
    // The scroll area takes ownership of the strip's content and sizes it by its hint at this
    // moment, so the check boxes must already be in the layout.
    strip->setWidget(bands);
    return strip;
}

void ConfirmationsTab::rebuildColumns()
{
    m_matrix->rebuildColumns();
    m_table->setColumnWidth(0, kEntityColumnWidth);
    // The number of columns follows the enabled bands, so the widths are set after each rebuild:
    // column 0 holds the entity, the others one band each.
    for (int column = 1; column < m_matrix->columnCount(); ++column)
        m_table->setColumnWidth(column, kBandColumnWidth);
    reload();
}

void ConfirmationsTab::reload()
{
    m_matrix->reload();
    m_status->setText(m_dxcc.dataStatus());
}

// The text stands until the next reload, which puts the data status back in its place.
void ConfirmationsTab::setStatus(const QString &text)
{
    m_status->setText(text);
}

void ConfirmationsTab::filter()
{
    m_matrix->setSearch(m_search->text());
    reload();
}

void ConfirmationsTab::toggleBand(QCheckBox *button)
{
    // The box's label is the untranslated band name from DXCC::bands(), so it serves directly as
    // the key.
    m_dxcc.setBandEnabled(button->text(), button->isChecked());
    rebuildColumns();
}

void ConfirmationsTab::toggleSound(bool on)
{
    m_dxcc.setAlertSound(on);
}

} // namespace quorvel
